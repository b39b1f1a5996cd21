#pragma once

namespace engine {
class Dialogs;
class Scene;
}  // namespace engine

// The gallery's dialogs screen: once it runs it asks for the store-rating prompt and, waiting
// behind it, the failed-purchase message box, with the game's own texts; two buttons ask for them
// again, and a line says which button closed the last prompt.
class DialogGallery {
 public:
  static constexpr const char* kName = "dialogs";
  static constexpr const char* kPromptMessage =
      "Your love keeps us going. Please rate us on Appstore and leave us 5 stars. It only takes a minute and it "
      "really means a lot.";
  static constexpr const char* kMessageBoxText = "Your purchase has failed. Please try again later.";

  // Fills a gallery screen (background, title, back button). With no dialogs (null) the screen
  // says so and asks for nothing.
  static void populate(engine::Scene* screen, engine::Dialogs* dialogs);
};
