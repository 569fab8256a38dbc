#include "content/ServiceLooks.h"

namespace moonbrew
{

AdLook GameAdLook()
{
    AdLook look;
    look.pictureFrames = {"ad_video_frame_1", "ad_video_frame_2", "ad_video_frame_3"};
    look.countdownRing = "ad_countdown_ring";
    look.closeButton = art::kRoundButton;
    look.closeIcon = "icon_close";
    look.music = "ad_music";
    return look;
}

} // namespace moonbrew
