#pragma once

#include "check/ListImage.h"
#include "ui/Pictures.h"

#include <QAbstractTableModel>
#include <QPixmap>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvane::ui {

// The results list: one column "Web Links", each row a byte text, a row picture and, once probed,
// a tooltip telling why it has its mark. Lives on the GUI thread. Checks write into it through
// ResultsListSink, tagged with their number; only the newest check's writes are applied.
class ResultsListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using CheckNumber = std::uint64_t;

    explicit ResultsListModel(QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant
    headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    [[nodiscard]] const std::string& RowText(int row) const;
    [[nodiscard]] RowKind KindOfRow(int row) const;
    [[nodiscard]] ListImage RowImage(int row) const;
    [[nodiscard]] QString RowToolTip(int row) const;
    [[nodiscard]] const std::vector<std::string>& RowTexts() const { return m_texts; }

    // Starts a new check, which supersedes the one before: from now on writes tagged with an older
    // number are dropped. The wait cursor of the older check goes.
    CheckNumber BeginCheck();
    // True from BeginCheck until the newest check has finished.
    [[nodiscard]] bool IsChecking() const { return m_checking; }
    [[nodiscard]] bool IsBusy() const { return m_busy; }

    // Writes of check `check`; each is dropped unless that check is the newest.
    void RemoveAllRows(CheckNumber check);
    void AppendRow(CheckNumber check, std::string text, RowKind kind);
    void SetRowState(CheckNumber check, std::size_t row, ProbeState state, const QString& toolTip);
    void SetBusy(CheckNumber check, bool busy);
    void FinishCheck(CheckNumber check);

signals:
    // The newest check has started or stopped fetching its page.
    void BusyChanged(bool busy);
    // The newest check has finished.
    void CheckFinished();

private:
    struct RowExtras
    {
        RowKind kind = RowKind::Separator;
        ProbeState state = ProbeState::Pending;
        QString toolTip;
    };

    [[nodiscard]] bool IsNewest(CheckNumber check) const { return check == m_newestCheck; }
    void ChangeBusy(bool busy);

    std::vector<std::string> m_texts;
    std::vector<RowExtras> m_extras;
    std::array<QPixmap, kListImageCount> m_pictures;
    QPixmap m_noPicture;
    CheckNumber m_newestCheck = 0;
    bool m_checking = false;
    bool m_busy = false;
};

} // namespace quorvane::ui
