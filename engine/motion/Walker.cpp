#include "engine/motion/Walker.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/motion/WalkerInput.h"
#include "engine/motion/WalkerMover.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Camera.h"

namespace pc {
namespace {

// The sensing ball is a little thinner than the capsule, so a wall touching the capsule's side
// is never taken for ground.
constexpr float kSenseShrink = 0.9f;
// Fastest pull down onto sensed ground (units per second): closes a gap within a step or two
// without yanking the character down a ledge.
constexpr float kMaxSnapSpeed = 10.0f;
constexpr float kTiny = 1e-4f;

Vec3 AlongGround(Vec3 walk, Vec3 normal) {
  const float speed = glm::length(walk);
  if (speed < kTiny) return Vec3(0.0f);
  const Vec3 along = walk - normal * glm::dot(walk, normal);
  const float length = glm::length(along);
  return length < kTiny ? walk : along * (speed / length);
}

}  // namespace

void Walker::Lookup() {
  if (!input_) input_ = GetComponent<WalkerInput>();
  if (!mover_) mover_ = GetComponent<WalkerMover>();
  if (!body_) body_ = GetComponent<RigidBody>();
  if (!capsule_) capsule_ = GetComponent<CapsuleCollider>();
}

void Walker::OnStarted() { Lookup(); }

void Walker::OnDisabled() {
  walkDirection_ = Vec3(0.0f);
  desiredVelocity_ = Vec3(0.0f);
  if (WalkerMover* mover = mover_.Get(); mover != nullptr && mover->IsActiveAndEnabled()) {
    mover->Stop();
  }
}

void Walker::OnPhysicsStep() {
  Lookup();
  RigidBody* body = body_.Get();
  if (body == nullptr || capsule_.Get() == nullptr) {
    if (!warnedMissing_) {
      warnedMissing_ = true;
      Log::Warning("Walker on \"" + Object().Name() +
                   "\" needs a RigidBody and a CapsuleCollider; it stands still");
    }
    return;
  }
  const WalkerInput* input = input_.Get();
  const Vec2 axes = input != nullptr ? input->Axes() : Vec2(0.0f);
  const bool jump = input != nullptr && input->JumpPressed();
  const bool climbing = currentControllerState == ControllerState::Climb;
  walkDirection_ = climbing && cameraRelative ? Vec3(0.0f) : SteeringDirection(axes);

  const float bodyVy = body->Velocity().y;
  SenseGround();
  SettleState(jump, bodyVy);
  desiredVelocity_ = StepVelocity(GetWorld().DeltaTime(), bodyVy);
  climbedLastStep_ = currentControllerState == ControllerState::Climb;
  if (climbedLastStep_) desiredVelocity_ += kUp * kClimbSpeed;

  if (WalkerMover* mover = mover_.Get(); mover != nullptr && mover->IsActiveAndEnabled()) {
    mover->Move(desiredVelocity_);
  }
}

Vec3 Walker::SteeringDirection(Vec2 axes) const {
  if (axes == Vec2(0.0f)) return Vec3(0.0f);
  Vec3 forward = kForward;
  Vec3 right = kRight;
  if (cameraRelative) {
    if (const Camera* camera = Camera::Main(GetWorld())) {
      const Transform& view = camera->GetTransform();
      Vec3 heading = view.Forward();
      heading.y = 0.0f;
      // Looking straight down, the top of the screen is the way ahead.
      if (glm::length(heading) < kTiny) heading = Vec3(view.Up().x, 0.0f, view.Up().z);
      if (glm::length(heading) >= kTiny) {
        forward = glm::normalize(heading);
        right = glm::cross(kUp, forward);
      }
    }
  }
  Vec3 direction = right * axes.x + forward * axes.y;
  if (glm::length(direction) > 1.0f) direction = glm::normalize(direction);
  return direction;
}

void Walker::SenseGround() {
  const CapsuleCollider& capsule = *capsule_.Get();
  PhysicsSystem* physics = GetWorld().GetSystem<PhysicsSystem>();
  const ColliderShape shape = capsule.WorldShape();
  const float radius = shape.dimensions.x;
  const Vec3 foot = capsule.WorldCenter() - kUp * (0.5f * shape.dimensions.y - radius);
  const float probe = radius * kSenseShrink;
  const float clearance = radius - probe;  // between the probe and the ground when standing
  // The sweep starts well inside the capsule, so a hard landing that sinks the capsule into the
  // ground for a step still finds it.
  const float lift = std::max(0.5f * shape.dimensions.y - radius, 0.5f * radius);
  RaycastHit hit;
  if (physics == nullptr ||
      !physics->SphereCast(foot + kUp * lift, probe, -kUp, lift + clearance + groundCheckDistance,
                           &hit, ~0u, &Object())) {
    grounded_ = false;
    groundNormal_ = kUp;
    groundGap_ = 0.0f;
    return;
  }
  grounded_ = true;
  groundNormal_ = hit.normal.y < 0.0f ? -hit.normal : hit.normal;
  const float ny = std::max(groundNormal_.y, 0.1f);
  groundGap_ = std::max(0.0f, ((hit.distance - lift) * ny - clearance) / ny);
}

void Walker::LoseGround() {
  grounded_ = false;
  groundNormal_ = kUp;
  groundGap_ = 0.0f;
  slideSpeed_ = 0.0f;
}

void Walker::SettleState(bool jump, float bodyVy) {
  jumpStarted_ = false;
  ControllerState& state = currentControllerState;
  if (state == ControllerState::Climb) {
    if (!grounded_) LoseGround();
    return;
  }
  const bool leavingUpwards =
      (state == ControllerState::Jumping || state == ControllerState::Rising) && bodyVy > 0.0f;
  if (grounded_ && !leavingUpwards) {
    const float slope = glm::degrees(std::acos(std::clamp(groundNormal_.y, -1.0f, 1.0f)));
    state = slope > slopeLimit ? ControllerState::Sliding : ControllerState::Grounded;
    if (state != ControllerState::Sliding) slideSpeed_ = 0.0f;
    if (jump && state == ControllerState::Grounded) {
      state = ControllerState::Jumping;
      jumpStarted_ = true;
      LoseGround();
    }
    return;
  }
  LoseGround();
  if (state == ControllerState::Jumping && bodyVy > 0.0f) return;
  state = bodyVy > 0.0f ? ControllerState::Rising : ControllerState::Falling;
}

Vec3 Walker::StepVelocity(float dt, float bodyVy) {
  const Vec3 walk = walkDirection_ * walkSpeed;
  const float snap = dt > 0.0f ? std::min(groundGap_ / dt, kMaxSnapSpeed) : 0.0f;
  switch (currentControllerState) {
    case ControllerState::Grounded:
      return AlongGround(walk, groundNormal_) - kUp * snap;
    case ControllerState::Sliding: {
      slideSpeed_ += slideGravity * dt;
      const Vec3 downhill = AlongGround(-kUp, groundNormal_);
      const float length = glm::length(downhill);
      const Vec3 slide = length < kTiny ? Vec3(0.0f) : downhill / length * slideSpeed_;
      return AlongGround(walk, groundNormal_) + slide - kUp * snap;
    }
    case ControllerState::Climb: {
      // The rise is added on top of a vertical speed of its own, which keeps to the ground or
      // falls as usual. It is kept here rather than read back from the body, so that the
      // body's drag does not eat into the rise step after step.
      const float base = climbedLastStep_ ? climbBase_ : bodyVy;
      climbBase_ = grounded_ ? 0.0f : base - gravity * dt;
      return walk + kUp * climbBase_;
    }
    case ControllerState::Jumping:
      if (jumpStarted_) return walk + kUp * jumpSpeed;
      [[fallthrough]];
    case ControllerState::Falling:
    case ControllerState::Rising:
      return walk + kUp * (bodyVy - gravity * dt);
  }
  return walk;
}

}  // namespace pc
