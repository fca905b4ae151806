/*
 * Keeps the user's encoding and line-end choice in QSettings as two integers, and builds the label
 * that reports a run's format. Settings are opened afresh on each call, so a saved choice is seen
 * by the next textChoice().
 */
#include "app/text_options.h"

#include <QFont>
#include <QLabel>
#include <QSettings>

namespace tabrino {

TextChoice textChoice() {
    QSettings s(QStringLiteral("tabrino"), QStringLiteral("tabrino"));
    TextChoice c;
    const int encoding = s.value(QStringLiteral("Text/Encoding"), 0).toInt();
    const int ends = s.value(QStringLiteral("Text/LineEnds"), 0).toInt();
    // A stored number outside the enum leaves the default of TextChoice in place. The upper bound
    // names the last accepted enumerator, so one added after it must be reflected here.
    if (encoding >= 0 && encoding <= static_cast<int>(EncodingChoice::Western))
        c.encoding = static_cast<EncodingChoice>(encoding);
    if (ends >= 0 && ends <= static_cast<int>(LineEndsChoice::LF))
        c.line_ends = static_cast<LineEndsChoice>(ends);
    return c;
}

void setTextChoice(TextChoice choice) {
    QSettings s(QStringLiteral("tabrino"), QStringLiteral("tabrino"));
    // Saved as the enum's number: reordering the enumerators would change the meaning of settings
    // already stored.
    s.setValue(QStringLiteral("Text/Encoding"), static_cast<int>(choice.encoding));
    s.setValue(QStringLiteral("Text/LineEnds"), static_cast<int>(choice.line_ends));
}

QLabel* newTextFormatLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("Textformat"));
    QFont small = label->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    label->setFont(small);
    // A palette role, unlike a fixed colour, follows the desktop's theme.
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace tabrino
