#include "content/ArtShapes.h"

namespace moonbrew
{
namespace
{

// Traced over the rasterised pictures in assets/art; keep in step when a tree is redrawn.

// tree_pine.svg: the cone of the top tiers, the two lower tiers, the trunk.
const std::vector<ArtPolygon> pineShape = {
    {{{-0.227f, -0.039f}, {0.227f, -0.039f}, {0.0f, 0.458f}}},
    {{{-0.34f, -0.219f}, {0.34f, -0.219f}, {0.0f, 0.119f}}},
    {{{-0.4f, -0.397f}, {0.4f, -0.397f}, {0.0f, -0.048f}}},
    {{{-0.087f, -0.487f}, {0.087f, -0.487f}, {0.047f, -0.39f}, {-0.047f, -0.39f}}},
};

// tree_dead.svg: the trunk and the three main limbs; the thin twigs are left out.
const std::vector<ArtPolygon> deadShape = {
    {{{0.112f, -0.483f}, {0.088f, -0.07f}, {-0.088f, -0.07f}, {-0.112f, -0.483f}}},
    {{{-0.062f, -0.033f}, {-0.3f, 0.278f}, {-0.324f, 0.27f}, {-0.115f, -0.054f}}},
    {{{0.115f, -0.054f}, {0.344f, 0.27f}, {0.326f, 0.278f}, {0.062f, -0.033f}}},
    {{{0.021f, -0.048f}, {0.024f, 0.404f}, {0.0f, 0.404f}, {-0.032f, -0.048f}}},
};

// tree_vine.svg: the tangle along the top edge and the three hanging strands.
const std::vector<ArtPolygon> vineShape = {
    {{{-0.5f, 0.435f}, {-0.4f, 0.427f}, {0.408f, 0.415f}, {0.5f, 0.442f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}},
    {{{-0.269f, -0.173f}, {-0.231f, -0.173f}, {-0.215f, 0.431f}, {-0.285f, 0.431f}}},
    {{{0.254f, -0.265f}, {0.292f, -0.265f}, {0.308f, 0.431f}, {0.238f, 0.431f}}},
    {{{-0.015f, -0.442f}, {0.015f, -0.442f}, {0.046f, 0.423f}, {-0.046f, 0.423f}}},
};

// witch_fly_1.svg: head with hat crown, torso with skirt, broom, leg with boot.
const std::vector<ArtPolygon> witchShape = {
    {{{0.085f, 0.121f},
      {0.165f, 0.129f},
      {0.19f, 0.2f},
      {0.165f, 0.3f},
      {0.11f, 0.386f},
      {0.075f, 0.279f},
      {0.045f, 0.186f}}},
    {{{-0.04f, -0.164f}, {0.12f, -0.157f}, {0.09f, 0.1f}, {0.015f, 0.093f}}},
    {{{-0.37f, -0.239f}, {0.415f, -0.125f}, {0.41f, -0.075f}, {-0.37f, -0.107f}}},
    {{{0.06f, -0.171f},
      {0.13f, -0.293f},
      {0.25f, -0.286f},
      {0.26f, -0.243f},
      {0.165f, -0.107f},
      {0.05f, -0.1f}}},
};

const std::vector<ArtPolygon> noShape;

} // namespace

const std::vector<ArtPolygon>& TreeHazardShape(int tree)
{
    switch (tree)
    {
    case ArtTreePine:
        return pineShape;
    case ArtTreeDead:
        return deadShape;
    case ArtTreeVine:
        return vineShape;
    default:
        return noShape;
    }
}

const std::vector<ArtPolygon>& WitchShape()
{
    return witchShape;
}

} // namespace moonbrew
