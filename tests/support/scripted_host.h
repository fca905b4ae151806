#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/job.h"

namespace tabrino::testing {

// A job host for engine tests: answers questions from a script and records what
// it was asked, where the focus went and what the counter showed.
class ScriptedHost final : public JobHost {
public:
    Button ask(const Message& m) override {
        asked.push_back(m);
        if (m.kind == MessageKind::Notice)
            return Button::Ok;
        if (answers.empty())
            return refusing_button(m.buttons);
        Button b = answers.front();
        answers.pop_front();
        return b;
    }
    void focus(Box b) override { focused = b; }
    void show_count(std::uint64_t n) override {
        count = n;
        ++count_updates;
    }
    void clear_count() override { count.reset(); }
    void yield() override {
        ++yields;
        if (on_yield)
            on_yield(*this);
    }
    StopState stop_state() const override { return stop; }
    void reset_stop() override {
        if (stop == StopState::Requested)
            stop = StopState::None;
    }
    void set_busy(bool on) override { busy_changes.push_back(on); }

    // The texts of every box shown, in order.
    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (const auto& m : asked)
            t.push_back(m.text);
        return t;
    }

    std::deque<Button> answers;
    std::vector<Message> asked;
    std::optional<Box> focused;
    std::optional<std::uint64_t> count;
    int count_updates = 0;
    int yields = 0;
    StopState stop = StopState::None;
    std::vector<bool> busy_changes;
    std::function<void(ScriptedHost&)> on_yield;
};

} // namespace tabrino::testing
