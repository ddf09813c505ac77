#include "ui/ResultsListModel.h"

#include "ui/QtText.h"

namespace quorvane::ui {

ResultsListModel::ResultsListModel(QObject* parent)
    : QAbstractTableModel(parent)
    , m_pictures(LoadListImages())
    , m_noPicture(kListImageWidth, kListImageHeight)
{
    // The separator row keeps the same indent as the rows with pictures.
    m_noPicture.fill(Qt::transparent);
}

int ResultsListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_texts.size());
}

int ResultsListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant ResultsListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() != 0 || index.row() < 0 || index.row() >= rowCount()) {
        return {};
    }
    const auto row = static_cast<std::size_t>(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return ToQString(m_texts[row]);
    case Qt::DecorationRole: {
        const int image = static_cast<int>(ImageOf(m_extras[row].kind, m_extras[row].state));
        return image >= 0 && image < kListImageCount ? m_pictures[static_cast<std::size_t>(image)]
                                                     : m_noPicture;
    }
    case Qt::ToolTipRole:
        return m_extras[row].toolTip.isEmpty() ? QVariant() : QVariant(m_extras[row].toolTip);
    default:
        return {};
    }
}

QVariant ResultsListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole) {
        return QStringLiteral("Web Links");
    }
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    }
    return {};
}

const std::string& ResultsListModel::RowText(int row) const
{
    return m_texts.at(static_cast<std::size_t>(row));
}

RowKind ResultsListModel::KindOfRow(int row) const
{
    return m_extras.at(static_cast<std::size_t>(row)).kind;
}

ListImage ResultsListModel::RowImage(int row) const
{
    const RowExtras& extras = m_extras.at(static_cast<std::size_t>(row));
    return ImageOf(extras.kind, extras.state);
}

QString ResultsListModel::RowToolTip(int row) const
{
    return m_extras.at(static_cast<std::size_t>(row)).toolTip;
}

ResultsListModel::CheckNumber ResultsListModel::BeginCheck()
{
    ++m_newestCheck;
    m_checking = true;
    ChangeBusy(false);
    return m_newestCheck;
}

void ResultsListModel::RemoveAllRows(CheckNumber check)
{
    if (!IsNewest(check) || m_texts.empty()) {
        return;
    }
    beginResetModel();
    m_texts.clear();
    m_extras.clear();
    endResetModel();
}

void ResultsListModel::AppendRow(CheckNumber check, std::string text, RowKind kind)
{
    if (!IsNewest(check)) {
        return;
    }
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    m_texts.push_back(std::move(text));
    m_extras.push_back({kind, ProbeState::Pending, QString()});
    endInsertRows();
}

void ResultsListModel::SetRowState(CheckNumber check,
                                   std::size_t row,
                                   ProbeState state,
                                   const QString& toolTip)
{
    if (!IsNewest(check) || row >= m_extras.size()) {
        return;
    }
    m_extras[row].state = state;
    m_extras[row].toolTip = toolTip;
    const QModelIndex changed = index(static_cast<int>(row), 0);
    emit dataChanged(changed, changed, {Qt::DecorationRole, Qt::ToolTipRole});
}

void ResultsListModel::SetBusy(CheckNumber check, bool busy)
{
    if (IsNewest(check)) {
        ChangeBusy(busy);
    }
}

void ResultsListModel::FinishCheck(CheckNumber check)
{
    if (!IsNewest(check) || !m_checking) {
        return;
    }
    ChangeBusy(false);
    m_checking = false;
    emit CheckFinished();
}

void ResultsListModel::ChangeBusy(bool busy)
{
    if (m_busy != busy) {
        m_busy = busy;
        emit BusyChanged(busy);
    }
}

} // namespace quorvane::ui
