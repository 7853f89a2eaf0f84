#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"

namespace pc {

class ComponentRegistry;
class ContentLibrary;
class SceneObject;
class World;
struct ComponentTypeInfo;
struct FieldInfo;

struct TemplateComponent {
  const ComponentTypeInfo* type = nullptr;
  bool enabled = true;
  nlohmann::json fields;  // the entry without "type" and "enabled"
  // The type's reader of each field, in the order `fields` keeps them.
  std::vector<const FieldInfo*> readers;
  std::string jsonPath;
};

struct TemplateNode {
  std::string name;
  std::string tag = "Untagged";
  int layer = 0;
  bool active = true;
  Vec3 position{0.0f};
  Vec3 euler{0.0f};
  Vec3 scale{1.0f};
  std::vector<TemplateComponent> components;
  std::vector<std::unique_ptr<TemplateNode>> children;
  std::string jsonPath;
};

// An object tree read from one content file and checked against the component registry:
// a template has one root, a scene any number. Copies are built with World::Instantiate or
// World::LoadSceneNow.
class Template {
 public:
  // Parses and validates; on failure returns nullptr and sets `error` to one line naming the
  // file and the JSON path.
  static std::shared_ptr<Template> Parse(const nlohmann::json& json, std::string sourceName,
                                         bool isScene, ContentLibrary& content,
                                         const ComponentRegistry& registry, std::string& error);
  // The same, taking the document apart as it is read (a file's JSON, read for this alone).
  static std::shared_ptr<Template> Parse(nlohmann::json&& json, std::string sourceName,
                                         bool isScene, ContentLibrary& content,
                                         const ComponentRegistry& registry, std::string& error);

  const std::string& Name() const { return name_; }
  const std::string& SourceName() const { return sourceName_; }
  bool IsScene() const { return isScene_; }
  const std::vector<std::unique_ptr<TemplateNode>>& Roots() const { return roots_; }

  // Builds detached object trees with every field bound; no hook has run yet.
  std::vector<std::unique_ptr<SceneObject>> Build(World& world) const;

 private:
  using BuiltMap = std::unordered_map<const TemplateNode*, SceneObject*>;
  bool Validate(std::string& error) const;
  static std::unique_ptr<SceneObject> BuildNode(World& world, const TemplateNode& node,
                                                BuiltMap& built);

  std::string name_;
  std::string sourceName_;
  bool isScene_ = false;
  std::vector<std::unique_ptr<TemplateNode>> roots_;
  ContentLibrary* content_ = nullptr;
  const ComponentRegistry* registry_ = nullptr;
};

}  // namespace pc
