#pragma once

#include <QAbstractTableModel>
#include <string>
#include <vector>

#include "methods/reformat/reformat_spec.h"

namespace tabrino {

// The reformatting window's grid: one row per destination field. Columns 0 and 1
// are a fixed reference list of the sampled source fields (row k shows field k);
// columns 2 to 4 are the spec row the engine takes. Cells hold the file's bytes,
// so a spec round-trips byte for byte whatever the screen can show; they are
// shown in the source's encoding.
class SpecGridModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Number = 0, Source = 1, Lineup = 2, Text = 3, Format = 4, ColumnCount = 5 };

    explicit SpecGridModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // How cells show their bytes; Western until a source says otherwise.
    void setEncoding(Encoding encoding);
    Encoding encoding() const { return encoding_; }

    const std::string& cell(int row, int column) const;
    void setCell(int row, int column, std::string bytes);

    // The spec as the engine takes it: every data row's lineup, text and format.
    std::vector<SpecRow> specRows() const;
    // Replaces the spec cells of the first rows.size() rows (at most every row).
    void setSpecRows(const std::vector<SpecRow>& rows);

    // One row per sampled field (its number, its text, the lineup that takes it),
    // then the empty rows; every Text and Format is discarded.
    void populate(const std::vector<std::string>& fields);
    // The caption row and one empty data row, as before any sample.
    void cutToOneEmptyRow();
    // Empties every lineup, text and format; numbers and Source names stay.
    void clearSpec();
    // Moves the spec cells from `row` on one row down (the last row's are lost)
    // and empties `row`; columns 0 and 1 never move.
    void insertItem(int row);
    // Moves the spec cells after `row` one row up (row's are lost) and empties the last.
    void removeItem(int row);

private:
    struct Row {
        std::string number;
        std::string source;
        SpecRow spec;
    };
    void specChanged(int first, int last);

    std::vector<Row> rows_;
    Encoding encoding_ = Encoding::Western;
};

} // namespace tabrino
