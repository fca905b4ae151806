#pragma once

#include <string>
#include <string_view>

namespace tabrino {

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Icon { None, Exclamation, Question, Information };
enum class Button { Ok, Cancel, Yes, No };

// What a box is for, so that a host that cannot show it (the command line) knows
// how to answer: a notice has only OK, a question is answered by its accepting
// button or refused, the stop question is the user's own request to abort.
enum class MessageKind { Notice, Question, StopQuestion };

// A modal message box as data. An empty title means the program's title.
struct Message {
    std::string text;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    std::string title;
    MessageKind kind = MessageKind::Notice;
};

inline Message notice(std::string_view text, Icon icon = Icon::Exclamation) {
    return Message{std::string(text), Buttons::Ok, icon, {}, MessageKind::Notice};
}

inline Message question(std::string_view text, Buttons buttons, Icon icon,
                        std::string_view title = {}) {
    return Message{std::string(text), buttons, icon, std::string(title),
                   MessageKind::Question};
}

// The button that accepts a question: Yes where the box has it, otherwise OK.
inline Button accepting_button(Buttons b) {
    return (b == Buttons::YesNo || b == Buttons::YesNoCancel) ? Button::Yes : Button::Ok;
}

// The button a question gets when nobody accepts it: Cancel where the box has it.
inline Button refusing_button(Buttons b) {
    switch (b) {
    case Buttons::Ok: return Button::Ok;
    case Buttons::YesNo: return Button::No;
    case Buttons::OkCancel:
    case Buttons::YesNoCancel: return Button::Cancel;
    }
    return Button::Cancel;
}

inline constexpr std::string_view kProgramTitle = "Tabrino";

} // namespace tabrino
