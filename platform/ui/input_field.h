#pragma once

#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/action_binding.h"
#include "platform/core/ref.h"
#include "platform/ui/ui_control.h"

namespace golazor {

class Label;

/// A one-line text box (the player-name form): tap or focus it and type; Backspace erases the last
/// character; Enter ends the edit. The typed text is also written into `text_label` when one is set,
/// so the game reads it from that label ("TextUsernameInput").
class InputField : public Selectable {
  public:
    std::string text;
    /// Shown in grey while the text is empty.
    std::string placeholder;
    /// Characters (not bytes) at most; 0 for no limit.
    int character_limit = 0;
    /// The label that shows the typed text; when empty the field draws its text itself.
    Ref<Label> text_label;
    glm::vec4 color{1.0f};
    float font_size = 40.0f;
    /// Called with the text (dynamic) after every change, and when Enter ends the edit.
    std::vector<ActionBinding> on_value_changed;
    std::vector<ActionBinding> on_end_edit;

    /// Replaces the text (cut to the limit) and shows it, without calling anything.
    void setText(std::string value);
    /// Adds typed UTF-8 text at the end, within the limit; line breaks are dropped.
    void type(std::string_view utf8);
    /// Erases the last character (a whole UTF-8 sequence).
    void erase();
    /// Enter: calls on_end_edit with the text.
    void submit();

    void onAttached() override;

  private:
    void changed();
};

/// The number of characters of a UTF-8 text (continuation bytes do not count).
int utf8Length(std::string_view text);

}  // namespace golazor
