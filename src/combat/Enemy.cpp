/*
 * TakeDamage shows and logs the amount, lowers health and calls Die at zero or less. Die here only
 * logs, so the object stays and a further hit calls it again.
 */
#include "combat/Enemy.h"

#include <string>

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/kits/DamagePopups.h"

namespace skyshift {

SKY_REGISTER_COMPONENT(Enemy);

void Enemy::Start() {
    DamagePopups::Initialize(runtime());
}

void Enemy::TakeDamage(int amount) {
    DamagePopups::Initialize(runtime()).Add(std::to_string(amount), transform().position());
    log::Info("{0} was dealt {1} damage", gameObject().name(), amount);
    health -= amount;
    if (health <= 0) Die();
}

void Enemy::Die() {
    log::Info("{} has died.", gameObject().name());
}

}  // namespace skyshift
