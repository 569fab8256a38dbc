# The batches of the unity build (MOONBREW_UNITY): the files of one batch are
# compiled as one, so that the headers they share, and the inline and template
# code of nlohmann/json, GoogleTest and the engine, are compiled once a batch
# instead of once a file. A file in no batch, as every new file is, compiles on
# its own: a new file's helpers can never clash with a batch's. To put it in a
# batch of its own target, add it here and run ./test.sh; a clash of names in
# anonymous namespaces, or a class of a .cpp holding a type of its anonymous
# namespace (-Wsubobject-linkage), shows as an error there, and renaming or
# moving the helper mends it. A file that is renamed or removed only leaves
# its batch smaller. The tests come in four batches, which two cores compile
# in two even rounds.

moonbrew_unity_batch(
  src/platform/AdService.cpp src/platform/Animator.cpp src/platform/AudioLibrary.cpp
  src/platform/AudioSource.cpp src/platform/Behaviour.cpp src/platform/Camera.cpp
  src/platform/CommandLine.cpp src/platform/Component.cpp src/platform/SceneText.cpp
  src/platform/SurfaceCuts.cpp)

moonbrew_unity_batch(
  src/platform/DataDir.cpp src/platform/HeadlessDriver.cpp src/platform/Input.cpp
  src/platform/LocalStore.cpp src/platform/Log.cpp src/platform/Physics.cpp
  src/platform/PointerDispatch.cpp src/platform/PointerRelay.cpp)

moonbrew_unity_batch(
  src/platform/PreferenceStore.cpp src/platform/RecordFile.cpp src/platform/Renderer.cpp
  src/platform/Routine.cpp src/platform/RoutineScheduler.cpp src/platform/Runtime.cpp
  src/platform/Scene.cpp src/platform/SceneCopy.cpp)

moonbrew_unity_batch(
  src/platform/SceneDump.cpp src/platform/SceneLoader.cpp src/platform/SceneObject.cpp
  src/platform/SdlAudioDevice.cpp src/platform/Services.cpp src/platform/Settings.cpp
  src/platform/SpriteCache.cpp src/platform/StoreService.cpp)

moonbrew_unity_batch(
  src/platform/TemplateCheck.cpp src/platform/TextCache.cpp src/platform/Ui.cpp src/platform/UiKit.cpp
  src/platform/Window.cpp src/platform/PictureCut.cpp src/platform/PictureTiles.cpp
  src/platform/RasterWorker.cpp src/platform/SceneArt.cpp)

moonbrew_unity_batch(
  src/state/DeliveredPurchases.cpp src/state/Discovery.cpp src/state/GrimoireMemory.cpp
  src/state/Inventory.cpp src/state/PendingProduct.cpp)

moonbrew_unity_batch(
  src/audio/Instruments.cpp src/audio/Music.cpp src/audio/Notation.cpp src/audio/Sounds.cpp
  src/audio/Synth.cpp)

moonbrew_unity_batch(
  src/shell/BGmovementScriptMenuScene.cpp src/shell/GameControllerMenuScene.cpp
  src/shell/GameMusic.cpp src/shell/OneTimeWipe.cpp src/shell/SceneLoading.cpp
  src/shell/TipsScript.cpp src/shell/videoScript.cpp src/journey/AdCallingSupport.cpp)

moonbrew_unity_batch(
  src/journey/BGmovementScript.cpp src/journey/ButtonFill.cpp src/journey/Chunk.cpp
  src/journey/GameController.cpp src/journey/Hide2X.cpp src/journey/LimiterScript.cpp
  src/journey/ParallaxLayer.cpp src/journey/PlayerScript.cpp)

moonbrew_unity_batch(
  src/journey/TapAgainHint.cpp src/journey/effect1.cpp src/lab/Cauldron2.cpp
  src/lab/CauldronScript.cpp src/lab/CellData.cpp src/lab/FullSizeOnShow.cpp
  src/lab/GameControllerCraftingScene.cpp src/lab/GameControllerCraftingScene2.cpp)

moonbrew_unity_batch(
  src/lab/Grimoire.cpp src/lab/GrimoireNotes.cpp src/lab/InventoryManager.cpp
  src/lab/InventoryManager2.cpp src/lab/ItemDrag.cpp src/lab/ItemDrag2.cpp src/lab/ItemDrop.cpp
  src/lab/ItemManager2.cpp src/lab/HideWhileShown.cpp)

moonbrew_unity_batch(
  src/lab/Recipes.cpp src/lab/itemCounterScript.cpp src/lab/pickUpPotionScript.cpp
  src/shop/GameControllerShopScene.cpp src/shop/IAPManager.cpp src/achievements/CoinDing.cpp
  src/achievements/FillGlint.cpp src/achievements/achievements_Script.cpp src/lab/EmptyStockNote.cpp
  src/lab/MeterCaption.cpp)

moonbrew_unity_batch(
  src/content/AchievementsScene.cpp src/content/AdVideoArt.cpp src/content/ArtShapes.cpp
  src/content/FirstLabScene.cpp src/content/IntroScene.cpp src/content/JourneyHud.cpp
  src/content/JourneyLayout.cpp src/content/JourneyScene.cpp)

moonbrew_unity_batch(
  src/content/JourneyScreens.cpp src/content/JourneyWitch.cpp src/content/JourneyWorld.cpp
  src/content/Kit.cpp src/content/LabGrimoire.cpp src/content/LabScene.cpp
  src/content/LoadingScreen.cpp src/content/MenuScene.cpp)

moonbrew_unity_batch(
  src/content/Scenes.cpp src/content/ServiceLooks.cpp src/content/ShopScene.cpp)

moonbrew_unity_batch(
  src/autopilot/Autopilot.cpp src/autopilot/AutopilotFlight.cpp)

moonbrew_unity_batch(
  tests/AchievementsBoardTest.cpp tests/AdServiceTest.cpp tests/AnimatorTest.cpp
  tests/ArtShapesTest.cpp tests/AssetFolderTest.cpp tests/AudioLibraryTest.cpp
  tests/AudioSourceTest.cpp tests/AutopilotTest.cpp tests/BehaviourTest.cpp
  tests/BerryCollectionTest.cpp tests/CameraTest.cpp tests/CommandLineTest.cpp tests/DataDirTest.cpp
  tests/DrawOrderTest.cpp tests/PanelLayoutTest.cpp)

moonbrew_unity_batch(
  tests/EndOfRunTest.cpp tests/FirstLabTest.cpp tests/GrimoireMemoryTest.cpp tests/GrimoireTest.cpp
  tests/HeadlessDriverTest.cpp tests/HolderButtonsTest.cpp tests/InventoryEncodingTest.cpp
  tests/JourneyControllerTest.cpp tests/JourneySceneTest.cpp tests/LabSceneTest.cpp
  tests/LocalStoreTest.cpp tests/LogTest.cpp tests/NotationTest.cpp)

moonbrew_unity_batch(
  tests/PauseTest.cpp tests/PhysicsTest.cpp tests/PlayerFlightTest.cpp tests/PotionsTest.cpp
  tests/PreferenceStoreTest.cpp tests/ProgramTest.cpp tests/RandomTest.cpp tests/RecipesTest.cpp
  tests/RecordFileTest.cpp tests/RendererTest.cpp tests/RoutineTest.cpp tests/SaveDurabilityTest.cpp
  tests/SceneLoaderTest.cpp tests/PictureTilesTest.cpp tests/RasterWorkerTest.cpp)

moonbrew_unity_batch(
  tests/SceneObjectTest.cpp tests/ScrollingWorldTest.cpp tests/SdlAudioDeviceTest.cpp
  tests/SettingsTest.cpp tests/ShellTest.cpp tests/ShopTest.cpp tests/SoundsTest.cpp
  tests/StorePurchaseProgramTest.cpp tests/SynthTest.cpp tests/TemplateCheckTest.cpp tests/UiTest.cpp
  tests/WindowPlacementTest.cpp tests/WindowTest.cpp)

moonbrew_unity_batch(
  bench/DrawOrderBench.cpp bench/JourneyBench.cpp bench/JourneySurvivalBench.cpp bench/LabBench.cpp
  bench/PhysicsBench.cpp bench/PreferenceStoreBench.cpp bench/RendererBench.cpp bench/RuntimeBench.cpp)

moonbrew_unity_batch(
  bench/SoundsBench.cpp bench/StartupBench.cpp bench/JourneyBlendBench.cpp bench/PeakMemoryBench.cpp)
