#include "shell/videoScript.h"

#include "platform/PreferenceStore.h"
#include "platform/SceneObject.h"
#include "shell/SceneLoading.h"
#include "state/SavedKeys.h"

namespace moonbrew
{

void videoScript::VisitFields(FieldVisitor& v)
{
    Visit(v, "loadingScreen", loadingScreen);
}

void videoScript::OnStart()
{
    loadingScreen->SetActive(false);
    PreferenceStore& prefs = Prefs();
    if (prefs.GetInt(keys::kIsResetDone, 0) != 0)
        return;
    // The first launch starts from a clean slate: whatever an older version
    // left behind is wiped once.
    prefs.DeleteAll();
    prefs.SetInt(keys::kIsResetDone, 1);
}

void videoScript::NextScene()
{
    loadingScreen->SetActive(true);
    StartRoutine(LoadYourAsyncScene());
}

Routine videoScript::LoadYourAsyncScene()
{
    return moonbrew::LoadYourAsyncScene(Loader(), scenes::kMenu);
}

} // namespace moonbrew
