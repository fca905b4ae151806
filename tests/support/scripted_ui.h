/*
 * Stands in for the program's user interface while a test drives its windows. Constructing the
 * object installs it through setUi and destroying it uninstalls it, so it must live as long as the
 * code under test may call it. A test fills the queues of answers, file names and inputs
 * beforehand; calls take entries from the front and append what they were given to the record
 * vectors, which the test reads afterwards. An exhausted queue gives a refusal, a cancelled dialog
 * or an empty text.
 */
#pragma once

#include <QCoreApplication>
#include <QStandardPaths>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "app/text_codec.h"
#include "app/ui_operations.h"

namespace tabrino::testing {

// User-interface operations for window tests: boxes are recorded and answered
// from a script, dialogs return scripted names, no modal loop ever runs.
class ScriptedUi final : public UiOperations {
public:
    // Settings go to a test folder, never the user's.
    ScriptedUi() {
        QStandardPaths::setTestModeEnabled(true);
        setUi(this);
    }
    // This clears the installed pointer whichever object set it, so two of these should not
    // overlap in one test.
    ~ScriptedUi() override { setUi(nullptr); }

    // The hook runs after the message is recorded but before the answer is chosen, so it can still
    // queue the answer to this very question. A notice takes nothing from the queue.
    Button message(QWidget*, const Message& m) override {
        asked.push_back(m);
        if (on_message)
            on_message(m);
        if (m.kind == MessageKind::Notice)
            return Button::Ok;
        if (answers.empty())
            return refusing_button(m.buttons);
        Button b = answers.front();
        answers.pop_front();
        return b;
    }
    // Both file dialogs share the filter and current-name records, but only this one adds a flag.
    // After a save and then an open, the first flag belongs to the second filter.
    std::optional<QString> openFileName(QWidget*, const QString& filter, const QString& current,
                                        bool mustExist) override {
        filters.push_back(filter);
        currents.push_back(current);
        mustExistFlags.push_back(mustExist);
        return popFile();
    }
    std::optional<QString> saveFileName(QWidget*, const QString& filter, const QString& current) override {
        filters.push_back(filter);
        currents.push_back(current);
        return popFile();
    }
    QString inputBox(QWidget*, const QString& prompt, const QString&, const QString&) override {
        prompts.push_back(prompt);
        if (inputs.empty())
            return {};
        QString s = inputs.front();
        inputs.pop_front();
        return s;
    }
    void setWaitPointer(bool on) override { busy.push_back(on); }
    // The hook comes before event processing, so events it posts can be handled within the same
    // yield.
    void yield() override {
        ++yields;
        if (on_yield)
            on_yield();
        QCoreApplication::processEvents();
    }
    void showHelp(QWidget*, const QString& topic) override { helpTopics.push_back(topic); }
    // The path is recorded even when viewerStarts is false and the call reports failure.
    bool openWithDesktop(const QString& path) override {
        opened.push_back(path);
        return viewerStarts;
    }
    // Only counted: the real end would stop every later test's jobs too.
    void endProgram() override { ++programEnds; }

    std::vector<QString> texts() const {
        std::vector<QString> t;
        for (const auto& m : asked)
            t.push_back(messageToQt(m.text));
        return t;
    }

    std::vector<Message> asked;
    std::deque<Button> answers;
    // An entry without a value scripts a cancelled dialog, which differs from an entry holding an
    // empty name.
    std::deque<std::optional<QString>> files;
    std::deque<QString> inputs;
    std::vector<QString> filters, currents, prompts, helpTopics, opened;
    std::vector<bool> mustExistFlags;
    std::vector<bool> busy;
    int yields = 0;
    int programEnds = 0;
    bool viewerStarts = true;
    std::function<void()> on_yield;
    std::function<void(const Message&)> on_message;

private:
    // With an empty entry followed by "a.txt", the first dialog is cancelled, the second gets the
    // name and a third is cancelled because the queue is used up.
    std::optional<QString> popFile() {
        if (files.empty())
            return std::nullopt;
        const bool cancelled = !files.front().has_value();
        // The name is copied out before pop_front destroys the entry it came from.
        QString name = cancelled ? QString() : *files.front();
        files.pop_front();
        if (cancelled)
            return std::nullopt;
        return name;
    }
};

} // namespace tabrino::testing
