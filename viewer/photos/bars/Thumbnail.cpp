/*
 * Chooses what a thumbnail shows and moves it towards its place. Texture and shape are read from
 * the token at each call, so a picture that arrives later shows without any notice to the
 * thumbnail. fit() turns the shape into drawing sizes, and animate() brings rect closer to target.
 */
#include "Thumbnail.h"

#include <photos/images/BaseToken.h>

#include <cmath>

unsigned int Thumbnail::placeholderTexture = 0;
unsigned int Thumbnail::cannotLoadTexture = 0;
float Thumbnail::fitFactor = 0.5f;

namespace {

// Squared distance of the centre from its target below which a thumbnail has arrived.
constexpr float arrived = 1e-6f;

}

unsigned int Thumbnail::texture() const
{
    const unsigned int own = picture ? picture->texture() : 0;
    if (own != 0)
        return own;
    return picture && picture->failure.hasGivenUp() ? cannotLoadTexture : placeholderTexture;
}

// A shape that is not a positive number counts as unknown.
float Thumbnail::aspect() const
{
    const float a = picture ? picture->aspect() : 0;
    return a > 0 && std::isfinite(a) ? a : 1.0f;
}

// Blends cropping and letterboxing by fitFactor. With factor 0.5, slot shape 1 and picture shape
// 2, hh is 0.375 of the slot's height and tu is 0.375, three quarters of the texture's width.
Thumbnail::Fit Thumbnail::fit(float s) const
{
    const float b = fitFactor;
    const float a = aspect();
    if (s < a) // wider than the slot
        return {rect.w / 2, (1 - b + b * s / a) * rect.h / 2, (1 - b) * (s / a) / 2 + b / 2, 0.5f};
    return {(1 - b + b * a / s) * rect.w / 2, rect.h / 2, 0.5f, b / 2 + (1 - b) * (a / s) / 2};
}

bool Thumbnail::animate(float t)
{
    // Only x and y decide arrival; snap() then sets depth and size exactly, which blending alone
    // would merely approach.
    const float dx = rect.x - target.x, dy = rect.y - target.y;
    if (dx * dx + dy * dy < arrived) {
        snap();
        return false;
    }
    const auto blend = [t](float &from, float to) { from = (1 - t) * from + t * to; };
    blend(rect.x, target.x);
    blend(rect.y, target.y);
    blend(rect.z, target.z);
    blend(rect.w, target.w);
    blend(rect.h, target.h);
    return true;
}

bool Thumbnail::contains(float x, float y) const
{
    return std::fabs(x - rect.x) <= rect.w / 2 && std::fabs(y - rect.y) <= rect.h / 2;
}
