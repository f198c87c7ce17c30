#pragma once
// Where a big banner goes.
namespace skyshift {

enum class BannerPostion1 : int { TopLeft = 0, TopRight = 1 };

}  // namespace skyshift
