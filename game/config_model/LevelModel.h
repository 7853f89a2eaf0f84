#pragma once

#include <string>
#include <vector>

// Plain configuration records of islands and their stages. Nothing in the game fills them
// yet; they are the shape a "Config/" text would take.
namespace Model {

struct Level {
  std::string GunColor;
  std::string LevelIndex;
  std::string LevelName;
};

struct LevelModel {
  std::string StartLevel;
  std::vector<Level> Levels;
};

struct TubeEnemyModel {
  std::string TubeEnemeyName;
  std::vector<std::string> BallColor;
};

struct Stage {
  std::string StageName;
  std::vector<TubeEnemyModel> TubeEnemys;
};

struct StageTubeEnemy {
  std::string LevelName;
  std::vector<Model::Stage> Stage;
};

struct StageModel {
  std::vector<Model::StageTubeEnemy> StageTubeEnemy;
};

}  // namespace Model
