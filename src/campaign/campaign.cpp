#include "campaign/campaign.h"

// Not built yet: the slot menu, missions and endings come next. Until then
// choosing "Einzelspieler" leads straight back to the main menu.
void run_campaign()
{
}
