#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/job.h"

namespace tabrino::testing {

// A job host for engine tests: answers questions from a script and records what
// it was asked, where the focus went, what the counter showed and the progress.
class ScriptedHost : public JobHost {
public:
    virtual ~ScriptedHost() = default;

    Button ask(const Message& m) override {
        asked.push_back(m);
        if (m.kind == MessageKind::Notice)
            return Button::Ok;
        if (answers.empty())
            return accept_unscripted ? accepting_button(m.buttons) : refusing_button(m.buttons);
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
    void set_busy(bool on) override {
        busy = on;
        busy_changes.push_back(on);
    }
    void progress(std::uint64_t read, std::uint64_t total) override {
        progress_calls.emplace_back(read, total);
    }
    RecordCalls record_calls() const override { return calls; }

    // The texts of every box shown, in order.
    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (const auto& m : asked)
            t.push_back(m.text);
        return t;
    }

    std::deque<Button> answers;
    // Once the script is used up: the accepting button, or Cancel/No.
    bool accept_unscripted = false;
    std::vector<Message> asked;
    std::optional<Box> focused;
    std::optional<std::uint64_t> count;
    int count_updates = 0;
    int yields = 0;
    StopState stop = StopState::None;
    bool busy = false;
    std::vector<bool> busy_changes;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> progress_calls;
    std::function<void(ScriptedHost&)> on_yield;
    RecordCalls calls;
};

} // namespace tabrino::testing
