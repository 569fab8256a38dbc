#pragma once

#include "platform/Behaviour.h"

namespace moonbrew
{

class Image;

// A spark that rides the leading edge of a bar's fill (a horizontal fill, a
// sibling of the spark) while the bar grows, and fades out once it stops, so
// that even a quick jump of the bar is seen.
class FillGlint : public Cloneable<FillGlint, Behaviour>
{
public:
    const char* TypeName() const override { return "FillGlint"; }
    void VisitFields(FieldVisitor& v) override;

    Image* fill = nullptr;
    float fadeSeconds = 0.6f;

    void OnStart() override;
    void OnFrame() override;

private:
    void Show();

    float lastAmount = 0.0f;
    float brightness = 0.0f;
};

} // namespace moonbrew
