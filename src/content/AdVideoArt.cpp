/*
 * Builds the rewarded video overlay's art afresh on each call, naming sprites and music by string.
 */
#include "content/AdVideoArt.h"

namespace moonbrew
{

AdOverlayArt AdVideoArt()
{
    AdOverlayArt art;
    art.videoFrames = {Sprite{"ad_video_frame_1"}, Sprite{"ad_video_frame_2"}, Sprite{"ad_video_frame_3"}};
    art.countdownRing = Sprite{"ad_countdown_ring"};
    art.closeButton = Sprite{"button_round"};
    art.closeIcon = Sprite{"icon_close"};
    // The first lab's Boil button uses this sprite too, so redrawing it changes both.
    art.rewardPlate = Sprite{"button_pill_violet"};
    art.failurePanel = Sprite{"panel_large"};
    art.failureIcon = Sprite{"icon_video"};
    art.music = "ad_music";
    return art;
}

} // namespace moonbrew
