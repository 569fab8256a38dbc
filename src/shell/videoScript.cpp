#include "shell/videoScript.h"

#include "platform/PreferenceStore.h"
#include "platform/SceneObject.h"
#include "shell/OneTimeWipe.h"
#include "shell/SceneLoading.h"

namespace moonbrew
{

void videoScript::VisitFields(FieldVisitor& v)
{
    Visit(v, "loadingScreen", loadingScreen);
}

void videoScript::OnStart()
{
    loadingScreen->SetActive(false);
    // The program has already done this at its start; here it matters only
    // when the store was cleared since (the headless driver's delete-prefs).
    WipeSavedStateOnce(Prefs(), Logger());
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
