/*
 * Holds the reformatting grid as byte strings and turns them into text only when a view asks for
 * display or tooltip data. Spec edits change the rows in place and then report the touched cells
 * through specChanged, whereas populate and cutToOneEmptyRow replace the rows inside a model
 * reset. The row number and source name stay with their row while the spec cells beside them move
 * up or down.
 */
#include "methods/reformat/spec_grid_model.h"

#include <QApplication>
#include <QPalette>

#include "app/text_codec.h"

namespace tabrino {

namespace {

// cell() returns a reference, so a position outside the grid needs a string that outlives the
// call.
const std::string kNoText;

// A cell shows the start of a long text: laying out a field of a megabyte at
// every repaint would stall the window, and no column is that wide.
constexpr std::size_t kShownChars = 256;

// A field continued over lines holds CR LF; one grid line shows it as a mark.
QString shown(const std::string& bytes, Encoding encoding) {
    // UTF-8 counts characters, so a sequence is never cut.
    const std::size_t cut =
        encoding == Encoding::Western ? std::min(bytes.size(), kShownChars) : utf8_prefix(bytes, kShownChars);
    QString s = toQt(std::string_view(bytes).substr(0, cut), encoding);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\u21B5"));
    // The mark shows that bytes were left out: 300 Western bytes show as 256 characters and an
    // ellipsis, while exactly 256 show without one.
    if (bytes.size() > cut)
        s += QStringLiteral("\u2026");
    return s;
}

// A row's cell by column, for const and non-const rows alike.
template <typename Row>
auto& cell_of(Row& r, int column) {
    // Any column not named here falls through to the format, so callers check the column range
    // first.
    switch (column) {
    case SpecGridModel::Number: return r.number;
    case SpecGridModel::Source: return r.source;
    case SpecGridModel::Lineup: return r.spec.lineup;
    case SpecGridModel::Text: return r.spec.text;
    default: return r.spec.format;
    }
}

} // namespace

SpecGridModel::SpecGridModel(QObject* parent) : QAbstractTableModel(parent), rows_(1) {}

void SpecGridModel::setEncoding(Encoding encoding) {
    if (encoding == encoding_)
        return;
    encoding_ = encoding;
    // The stored bytes stay as they are, but every cell must be decoded again, so the whole grid
    // is reported.
    if (!rows_.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1), {Qt::DisplayRole, Qt::ToolTipRole});
}

int SpecGridModel::rowCount(const QModelIndex& parent) const {
    // A table has no child rows, so any valid parent gets 0, as Qt expects of a flat model.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int SpecGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

const std::string& SpecGridModel::cell(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= ColumnCount)
        return kNoText;
    return cell_of(rows_[static_cast<std::size_t>(row)], column);
}

void SpecGridModel::setCell(int row, int column, std::string bytes) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= ColumnCount)
        return;
    cell_of(rows_[static_cast<std::size_t>(row)], column) = std::move(bytes);
    emit dataChanged(index(row, column), index(row, column));
}

QVariant SpecGridModel::data(const QModelIndex& idx, int role) const {
    if (!idx.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return shown(cell(idx.row(), idx.column()), encoding_);
    case Qt::BackgroundRole:
        // The row numbers look like the fixed caption they are.
        if (idx.column() == Number)
            return QApplication::palette().button();
        return {};
    case Qt::TextAlignmentRole:
        return idx.column() == Number ? QVariant(Qt::AlignCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant SpecGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const kCaptions[ColumnCount] = {"", "Source", "Destination Lineup", "Text", "Format"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(kCaptions[section]) : QString();
}

std::vector<SpecRow> SpecGridModel::specRows() const {
    std::vector<SpecRow> spec;
    spec.reserve(rows_.size());
    for (const Row& r : rows_)
        spec.push_back(r.spec);
    // The rows are copies; later edits in the grid do not reach a spec already handed out.
    return spec;
}

void SpecGridModel::specChanged(int first, int last) {
    // An empty range arrives as last = first - 1, for example 0 and -1 when setSpecRows gets no
    // rows, and must not be signalled.
    if (first <= last)
        emit dataChanged(index(first, Lineup), index(last, Format));
}

void SpecGridModel::setSpecRows(const std::vector<SpecRow>& spec) {
    // The grid keeps its row count here: surplus spec rows are dropped, and grid rows past the
    // given ones keep their cells.
    const std::size_t n = std::min(spec.size(), rows_.size());
    for (std::size_t i = 0; i < n; ++i)
        rows_[i].spec = spec[i];
    specChanged(0, static_cast<int>(n) - 1);
}

void SpecGridModel::populate(const std::vector<std::string>& fields) {
    // The number of rows may change, so views are told to drop their indexes instead of being sent
    // single cell changes.
    beginResetModel();
    rows_.clear();
    std::vector<SpecRow> spec = sampled_rows(fields);
    rows_.reserve(spec.size());
    for (std::size_t k = 0; k < spec.size(); ++k) {
        Row r;
        // Rows past the last field keep an empty number and source. Numbers count from 1, so
        // fields[0] stands beside "1".
        if (k < fields.size()) {
            r.number = std::to_string(k + 1);
            r.source = fields[k];
        }
        r.spec = std::move(spec[k]);
        rows_.push_back(std::move(r));
    }
    endResetModel();
}

void SpecGridModel::cutToOneEmptyRow() {
    beginResetModel();
    rows_.assign(1, Row{});
    endResetModel();
}

void SpecGridModel::clearSpec() {
    for (Row& r : rows_)
        r.spec = SpecRow{};
    specChanged(0, rowCount() - 1);
}

void SpecGridModel::insertItem(int row) {
    if (row < 0 || row >= rowCount())
        return;
    // Works from the last row upwards so that each spec is moved on before its row is overwritten.
    // With specs A, B, C, D and row 1, the result is A, empty, B, C.
    for (std::size_t i = rows_.size() - 1; i > static_cast<std::size_t>(row); --i)
        rows_[i].spec = std::move(rows_[i - 1].spec);
    // A moved-from string has no guaranteed content, so the row is emptied explicitly. When `row`
    // is the last one, the loop does nothing and this alone clears it.
    rows_[static_cast<std::size_t>(row)].spec = SpecRow{};
    specChanged(row, rowCount() - 1);
}

void SpecGridModel::removeItem(int row) {
    if (row < 0 || row >= rowCount())
        return;
    // Runs downwards, the opposite way to insertItem, for the same reason: A, B, C, D with row 1
    // removed becomes A, C, D, empty. The row count stays the same.
    for (std::size_t i = static_cast<std::size_t>(row); i + 1 < rows_.size(); ++i)
        rows_[i].spec = std::move(rows_[i + 1].spec);
    rows_.back().spec = SpecRow{};
    specChanged(row, rowCount() - 1);
}

} // namespace tabrino
