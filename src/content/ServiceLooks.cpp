#include "content/ServiceLooks.h"

#include "content/Kit.h"

namespace moonbrew
{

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
