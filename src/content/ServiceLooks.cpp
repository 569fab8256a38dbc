#include "content/ServiceLooks.h"

#include "content/Kit.h"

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

StoreDialogLook GameStoreLook()
{
    StoreDialogLook look;
    look.panel = "panel_small";
    look.buyButton = "button_pill_gold";
    look.cancelButton = "button_pill_violet";
    look.clickSound = art::kClickSound;
    look.textColor = kit::kMoonlight;
    look.priceColor = kit::kGold;
    return look;
}

} // namespace moonbrew
