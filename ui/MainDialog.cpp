/*
 * Runs the main window: it builds the controls and the results menu from resource data, starts
 * each check on a worker thread that writes into the results model through a sink, and follows the
 * model's signals for the wait cursor and the end of a check. Each check takes a number from
 * BeginCheck; starting a new one requests stop on every running worker. Workers stay in m_checks
 * until they report finished and are removed, or until closing stops and joins them all. The
 * prompts, the check runner and the options can be replaced.
 */
#include "ui/MainDialog.h"

#include "res/DialogTemplates.h"
#include "res/Menus.h"
#include "res/ResourceIds.h"
#include "res/Site.h"
#include "res/Strings.h"

#include "check/CheckDefaults.h"
#include "check/CheckableAddress.h"
#include "check/MarkerTexts.h"
#include "check/RecheckRows.h"
#include "net/Trim.h"
#include "ui/AboutDialog.h"
#include "ui/BannerImage.h"
#include "ui/BrokenOnlyFilter.h"
#include "ui/DialogBuilder.h"
#include "ui/HyperlinkLabel.h"
#include "ui/OpenAddress.h"
#include "ui/Pictures.h"
#include "ui/ProgressLine.h"
#include "ui/QtText.h"
#include "ui/ResultsExport.h"
#include "ui/ResultsListSink.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableView>

#include <algorithm>
#include <exception>
#include <iterator>
#include <string_view>
#include <system_error>
#include <utility>

namespace quorvane::ui {
namespace {

// Rows that double-click will not copy into the URL field.
constexpr RowKind kRefusedByDoubleClick[] = {RowKind::Heading, RowKind::Separator, RowKind::Failure};
// Rows that "Check Selected URL..." and "Open Selected URL..." will not act on.
constexpr RowKind kRefusedByRowCommands[] = {RowKind::Heading, RowKind::Separator};

// Linear search of a small fixed array; true when kind is one of its entries.
template <std::size_t Count> bool IsAmong(RowKind kind, const RowKind (&kinds)[Count])
{
    return std::find(std::begin(kinds), std::end(kinds), kind) != std::end(kinds);
}

// Only the job count differs from a default-built CheckOptions.
CheckOptions DefaultOptions()
{
    CheckOptions options;
    options.jobs = kDefaultJobs;
    return options;
}

} // namespace

// Takes the About text from resources; an empty text leaves the About command and background menu
// out.
MainDialog::MainDialog(QWidget* parent)
    : MainDialog(parent, ToQString(res::LoadString(res::kAboutCommandTextId)))
{}

// The model has the dialog as its parent, so it is deleted with the dialog; checks start with
// RunCheck and the default options.
MainDialog::MainDialog(QWidget* parent, const QString& aboutCommandText)
    : QDialog(parent)
    , m_model(new ResultsListModel(this))
    , m_runCheck(&RunCheck)
    , m_options(DefaultOptions())
{
    setObjectName(QStringLiteral("mainDialog"));
    BuildControls();
    BuildMenus(aboutCommandText);
    setWindowIcon(LoadAppIcon());
    // The model's busy state drives the application-wide wait cursor.
    connect(m_model, &ResultsListModel::BusyChanged, this, &MainDialog::ShowWaitCursor);
    connect(m_model, &ResultsListModel::CheckFinished, this, &MainDialog::OnCheckFinished);
}

MainDialog::~MainDialog()
{
    // Joins every worker before the model goes, since each thread holds a pointer to it, and
    // restores the cursor if it is still overridden.
    StopChecks();
    ShowWaitCursor(false);
}

void MainDialog::BuildControls()
{
    DialogBuilder builder;
    builder.Bind(res::kBannerControl, QStringLiteral("banner"), m_banner);
    builder.Bind(res::kCheckSiteLinksControl, QStringLiteral("checkSiteLinks"), m_checkSiteLinks);
    builder.Bind(res::kUrlControl, QStringLiteral("url"), m_url);
    builder.Bind(res::kProductNameControl, QStringLiteral("productName"), m_productName);
    builder.Bind(res::kDescriptionControl, QStringLiteral("description"), m_description);
    builder.Bind(res::kDownloadNowControl, QStringLiteral("downloadNow"), m_downloadNow);
    builder.Bind(res::kResultsControl, QStringLiteral("results"), m_results);
    builder.Bind(res::kProgressTextControl, QStringLiteral("progressText"), m_progressText);
    builder.Bind(res::kProgressBarControl, QStringLiteral("progressBar"), m_progressBar);
    builder.Build(res::MainDialogTemplate(), *this);
    // The template's pixel size before any resize; resizeEvent spreads the difference from it.
    m_templateSize = ToPixels(res::MainDialogTemplate().rect, MeasureBaseUnits(font())).size();
    // The starting rectangles are kept so that each resize offsets from them, not from the current
    // geometry.
    m_resultsRect = m_results->geometry();
    m_progressLineRect = m_progressText->geometry().united(m_progressBar->geometry());

    m_url->setText(ToQString(res::kDefaultAddress));

    // The column is as wide as the list's client area at start and keeps that width.
    const int clientWidth = m_results->width() - 2 * m_results->frameWidth();
    m_results->setModel(m_model);
    m_results->setShowGrid(true);
    m_results->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_results->setWordWrap(false);
    m_results->setIconSize(QSize(kListImageWidth, kListImageHeight));
    m_results->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView* header = m_results->horizontalHeader();
    header->setStretchLastSection(false);
    header->setHighlightSections(false);
    header->setSectionsMovable(true);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The first column fills the client width measured before the model was set.
    header->resizeSection(0, clientWidth);
    // A minimum of 1 lets the default row height below apply even where the style's minimum would
    // be larger.
    m_results->verticalHeader()->setMinimumSectionSize(1);
    // Row height fits both the text and the row picture, plus 3 pixels.
    m_results->verticalHeader()->setDefaultSectionSize(
        std::max(m_results->fontMetrics().height(), kListImageHeight) + 3);

    connect(m_checkSiteLinks, &QPushButton::clicked, this, &MainDialog::OnCheckSiteLinks);
    connect(m_downloadNow, &QPushButton::clicked, this, &MainDialog::OnDownloadNow);
    connect(m_results, &QTableView::doubleClicked, this, &MainDialog::OnResultsDblClk);
    connect(m_results, &QTableView::customContextMenuRequested, this, &MainDialog::OnResultsRClick);
    // After the list has its model, so that the list takes in each change before they see it.
    m_brokenOnly = new BrokenOnlyFilter(*m_model, *m_results, this);
    m_progress = new ProgressLine(*m_model, *m_progressText, *m_progressBar, this);

    // The first tab stop has the focus when the window opens.
    m_checkSiteLinks->setFocus();
}

// Each command is an action owned by the dialog and tied to one member handler; its text is set
// later from the menu resource.
QAction* MainDialog::NewCommand(const QString& objectName, void (MainDialog::*handler)())
{
    auto* action = new QAction(this);
    action->setObjectName(objectName);
    connect(action, &QAction::triggered, this, handler);
    return action;
}

void MainDialog::BuildMenus(const QString& aboutCommandText)
{
    m_checkSelectedUrl = NewCommand(QStringLiteral("checkSelectedUrl"), &MainDialog::OnCheckSelectedUrl);
    m_openSelectedUrl = NewCommand(QStringLiteral("openSelectedUrl"), &MainDialog::OnOpenSelectedUrl);
    m_copySelectedUrl = NewCommand(QStringLiteral("copySelectedUrl"), &MainDialog::OnCopySelectedUrl);
    m_copyAllLinks = NewCommand(QStringLiteral("copyAllLinks"), &MainDialog::OnCopyAllLinks);
    m_saveAllLinks = NewCommand(QStringLiteral("saveAllLinks"), &MainDialog::OnSaveAllLinks);
    m_checkBrokenAgain = NewCommand(QStringLiteral("checkBrokenAgain"), &MainDialog::OnCheckBrokenAgain);
    m_showBrokenOnly = new QAction(this);
    m_showBrokenOnly->setObjectName(QStringLiteral("showBrokenOnly"));
    m_showBrokenOnly->setCheckable(true);
    // Toggling only switches the filter, which then reapplies itself over every row.
    connect(m_showBrokenOnly, &QAction::toggled, this, [this](bool on) { m_brokenOnly->SetOn(on); });
    // Close rejects the dialog, which goes through done and so stops the checks.
    m_close = NewCommand(QStringLiteral("close"), &MainDialog::reject);

    // The menu's order and texts are resource data, which names each item by its command.
    const std::pair<int, QAction*> commands[] = {
        {res::kCheckSelectedUrlCommand, m_checkSelectedUrl},
        {res::kCheckBrokenAgainCommand, m_checkBrokenAgain},
        {res::kShowBrokenOnlyCommand, m_showBrokenOnly},
        {res::kOpenSelectedUrlCommand, m_openSelectedUrl},
        {res::kCopySelectedUrlCommand, m_copySelectedUrl},
        {res::kCopyAllLinksCommand, m_copyAllLinks},
        {res::kSaveAllLinksCommand, m_saveAllLinks},
        {res::kCancelCommand, m_close},
    };
    m_resultsMenu = new QMenu(this);
    m_resultsMenu->setObjectName(QStringLiteral("resultsMenu"));
    // Items whose command is not in the table above are skipped, so an action appears only for
    // resource items it matches.
    for (const res::MenuItem& item : res::ResultsMenu()) {
        if (item.IsSeparator()) {
            m_resultsMenu->addSeparator();
            continue;
        }
        const auto* command =
            std::find_if(std::begin(commands), std::end(commands), [&item](const auto& known) {
                return known.first == item.command;
            });
        if (command != std::end(commands)) {
            command->second->setText(ToQString(item.text));
            m_resultsMenu->addAction(command->second);
        }
    }

    // No system menu to extend on this desktop: the About command lives in a menu on the window's
    // background and on F1, and exists only when its text does.
    if (aboutCommandText.isEmpty()) {
        return;
    }
    m_about = NewCommand(QStringLiteral("about"), &MainDialog::OnAbout);
    m_about->setText(aboutCommandText);
    m_about->setShortcut(QKeySequence(Qt::Key_F1));
    m_about->setShortcutContext(Qt::WindowShortcut);
    // Added to the dialog so that F1 works wherever the focus is in the window.
    addAction(m_about);
    m_backgroundMenu = new QMenu(this);
    m_backgroundMenu->setObjectName(QStringLiteral("backgroundMenu"));
    m_backgroundMenu->addAction(m_about);
}

void MainDialog::SetPrompts(Prompts* prompts)
{
    // A null argument restores the desktop prompts.
    m_prompts = prompts != nullptr ? prompts : &m_desktopPrompts;
}

void MainDialog::SetCheckRunner(CheckRunner runner)
{
    // An empty runner falls back to RunCheck.
    m_runCheck = runner ? std::move(runner) : CheckRunner(&RunCheck);
}

void MainDialog::SetCheckOptions(const CheckOptions& options)
{
    m_options = options;
}

// Same path as typing the address and pressing the button.
void MainDialog::CheckAddress(const QString& address)
{
    m_url->setText(address);
    OnCheckSiteLinks();
}

QString MainDialog::ProgressText() const
{
    return m_progress->Text();
}

bool MainDialog::IsCheckRunning() const
{
    // True while any worker has not yet stored finished, superseded ones included.
    return std::any_of(m_checks.begin(), m_checks.end(), [](const RunningCheck& running) {
        return !running.finished->load();
    });
}

std::optional<int> MainDialog::SelectedRow() const
{
    const QModelIndexList rows = m_results->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return std::nullopt;
    }
    // With several rows selected, the topmost one is used.
    return std::min_element(rows.begin(),
                            rows.end(),
                            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); })
        ->row();
}

void MainDialog::OnCheckSiteLinks()
{
    // The field's text goes to the check as UTF-8 bytes.
    CheckTyped(m_url->text().toStdString());
}

void MainDialog::CheckTyped(const std::string& typed)
{
    // Any other scheme would be taken for a host name; say so instead of requesting it.
    if (!HasCheckableScheme(typed)) {
        m_prompts->ShowMessage(this, QStringLiteral("Only http and https addresses can be checked."));
        return;
    }
    // Pressing the button always ends the check that is filling the list, since it empties it.
    const ResultsListModel::CheckNumber check = m_model->BeginCheck();
    // Kept for OnCheckFinished, which may clear the rows of this check.
    m_currentCheck = check;
    // Earlier workers are asked to stop but not waited for here, so the window stays responsive;
    // their sinks still hold the old check number.
    for (RunningCheck& running : m_checks) {
        running.thread.request_stop();
    }
    // Removed under the new number, so the list is emptied even when no check follows.
    m_model->RemoveAllRows(check);
    // Blank input ends the new check at once, with no worker started.
    if (TrimBlanks(typed).empty()) {
        m_model->FinishCheck(check);
        m_progress->Clear();
        m_prompts->ShowMessage(this, QStringLiteral("Please enter a URL."));
        return;
    }
    // The notice row shows until the worker writes into the list.
    m_model->AppendRow(check, std::string(kPleaseWait), RowKind::Notice);
    // The job copies the runner, address and options, so later changes to them do not reach a
    // running check.
    StartJob(check,
             [runCheck = m_runCheck, address = typed, options = m_options](ResultsSink& sink,
                                                                           std::stop_token stop) {
                 runCheck(address, sink, options, std::move(stop));
             });
}

void MainDialog::OnCheckBrokenAgain()
{
    // No recheck while a check is filling the list.
    if (m_model->IsChecking()) {
        return;
    }
    // rows carries each index with its text for the job; the indexes alone go to ResetRows.
    std::vector<RecheckRow> rows;
    std::vector<std::size_t> indexes;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const ProbeState state = m_model->StateOfRow(row);
        if (m_model->KindOfRow(row) == RowKind::Address &&
            (state == ProbeState::Broken || state == ProbeState::Blocked)) {
            rows.push_back({static_cast<std::size_t>(row), m_model->RowText(row)});
            indexes.push_back(static_cast<std::size_t>(row));
        }
    }
    // With nothing broken or blocked, no check number is taken.
    if (rows.empty()) {
        return;
    }
    const ResultsListModel::CheckNumber check = m_model->BeginCheck();
    m_currentCheck = check;
    // The chosen rows are reset under the new number before the worker starts.
    m_model->ResetRows(check, indexes);
    // The sink gets every row text as taken after ResetRows, since the call's arguments are
    // evaluated then.
    StartJob(
        check,
        [rows = std::move(rows), options = m_options](ResultsSink& sink, std::stop_token stop) {
            RecheckRows(rows, sink, options, std::move(stop));
        },
        m_model->RowTexts());
}

void MainDialog::StartJob(ResultsListModel::CheckNumber check, Job job, std::vector<std::string> rows)
{
    // Superseded checks that have returned are joined at once; the others stay until they have.
    std::erase_if(m_checks, [](const RunningCheck& running) { return running.finished->load(); });

    m_progress->Start();
    // Shared by the worker and its m_checks entry, so the flag outlives whichever lets go first.
    auto finished = std::make_shared<std::atomic<bool>>(false);
    try {
        // The thread holds the model pointer, so the model must outlive it; the destructor and
        // done join every worker first.
        std::jthread thread([job = std::move(job), model = m_model, check, rows = std::move(rows), finished](
                                std::stop_token stop) mutable {
            // Built on the worker thread with this check's number, so its writes belong to this
            // check.
            ResultsListSink sink(*model, check, std::move(rows));
            try {
                job(sink, std::move(stop));
            } catch (const std::exception&) {
                // The rows written so far stay; nothing may escape the thread.
            }
            // Finish runs even after an exception, and before finished is stored.
            sink.Finish();
            // Stored after Finish, so an entry seen finished has already finished its sink.
            finished->store(true);
        });
        // The jthread keeps running inside the vector; when an entry is erased, its jthread
        // requests stop and joins.
        m_checks.push_back({std::move(finished), std::move(thread)});
    } catch (const std::system_error&) {
        // No thread: the list keeps its "Please Wait..." row.
        m_model->FinishCheck(check);
    }
}

void MainDialog::StopRunningCheck()
{
    // With no check running, Escape has nothing to stop here.
    if (!m_model->IsChecking()) {
        return;
    }
    // Marked before stop is requested, so OnCheckFinished can tell a stopped check from one that
    // ran to its end.
    m_progress->MarkStopped();
    for (RunningCheck& running : m_checks) {
        running.thread.request_stop();
    }
}

void MainDialog::OnCheckFinished()
{
    // Stopped while the page was read: "Please Wait..." waits for nothing any more.
    if (m_progress->WasStopped() && m_model->rowCount() == 1 && m_model->KindOfRow(0) == RowKind::Notice) {
        // Cleared under the number of the check that is ending.
        m_model->RemoveAllRows(m_currentCheck);
    }
    m_progress->Finish();
}

void MainDialog::StopChecks()
{
    // Stop is requested of every worker before any join, so they wind down together rather than
    // one after another.
    for (RunningCheck& running : m_checks) {
        running.thread.request_stop();
    }
    for (RunningCheck& running : m_checks) {
        if (running.thread.joinable()) {
            running.thread.join();
        }
    }
    m_checks.clear();
}

void MainDialog::ShowWaitCursor(bool busy)
{
    // The flag keeps override and restore paired, since Qt stacks override cursors; a repeated
    // busy or idle call does nothing.
    if (busy && !m_waitCursorShown) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_waitCursorShown = true;
    } else if (!busy && m_waitCursorShown) {
        QApplication::restoreOverrideCursor();
        m_waitCursorShown = false;
    }
}

void MainDialog::OnDownloadNow()
{
    OpenAddress(ToBytes(res::kProductPageAddress));
}

void MainDialog::OnResultsDblClk()
{
    const std::optional<int> row = SelectedRow();
    if (!row) {
        return;
    }
    // A reference is enough here, since nothing below changes the model.
    const std::string& text = m_model->RowText(*row);
    // Heading, separator and failure rows are not copied into the field; notices and addresses
    // are.
    if (!IsAmong(m_model->KindOfRow(*row), kRefusedByDoubleClick)) {
        m_url->setText(ToQString(text));
    }
}

void MainDialog::OnCheckSelectedUrl()
{
    const std::optional<int> row = SelectedRow();
    if (!row) {
        return;
    }
    // Copied, since CheckTyped empties the model that holds the row.
    const std::string text = m_model->RowText(*row);
    if (IsAmong(m_model->KindOfRow(*row), kRefusedByRowCommands)) {
        return;
    }
    // The row's bytes go to the check as they stand; the field shows them decoded.
    m_url->setText(ToQString(text));
    CheckTyped(text);
}

void MainDialog::OnOpenSelectedUrl()
{
    const std::optional<int> row = SelectedRow();
    if (!row) {
        return;
    }
    const std::string& text = m_model->RowText(*row);
    // A message appears only when no program could open the address; other outcomes stay silent.
    if (!IsAmong(m_model->KindOfRow(*row), kRefusedByRowCommands) &&
        OpenAddress(ToBytes(text)) == OpenResult::NoProgram) {
        m_prompts->ShowMessage(this,
                               QStringLiteral("No program could open %1. Is a web browser installed?")
                                   .arg(ToShownQString(text)));
    }
}

void MainDialog::OnCopySelectedUrl()
{
    // Nothing happens without a selection.
    if (const std::optional<int> row = SelectedRow()) {
        CopySelectedRow(*m_model, *row);
    }
}

void MainDialog::OnCopyAllLinks()
{
    CopyAllLinks(*m_model);
}

void MainDialog::OnSaveAllLinks()
{
    SaveListToFile(*m_model, *m_prompts, this);
}

void MainDialog::OnResultsRClick(const QPoint& position)
{
    const ProbeCounts& counts = m_model->Counts();
    // Check Broken Again is enabled only when idle with at least one broken or blocked row, the
    // same condition OnCheckBrokenAgain checks.
    m_checkBrokenAgain->setEnabled(!m_model->IsChecking() && counts.broken + counts.blocked > 0);
    // The position is in viewport coordinates, hence the mapping to global ones.
    m_resultsMenu->popup(m_results->viewport()->mapToGlobal(position));
}

void MainDialog::OnAbout()
{
    // A new About box each time, run modally and destroyed on return.
    AboutDialog about(this);
    about.exec();
}

void MainDialog::done(int result)
{
    // Closing the dialog passes through here, so workers are stopped and joined and the cursor
    // restored before it hides.
    StopChecks();
    ShowWaitCursor(false);
    QDialog::done(result);
}

void MainDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape stops a running check and keeps its list; only when nothing runs does it close.
    if (event->matches(QKeySequence::Cancel) && m_model->IsChecking()) {
        StopRunningCheck();
        event->accept();
        return;
    }
    // Other keys, and Escape when idle, get QDialog's handling, where Escape rejects the dialog.
    QDialog::keyPressEvent(event);
}

void MainDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Skips the resizes made during construction, before the template size and the progress line
    // exist.
    if (m_templateSize.isEmpty() || m_progress == nullptr) {
        return;
    }
    // The list takes the extra room; the progress line stays under it; the rest stays put.
    const QSize extra = size() - m_templateSize;
    const int oldClientWidth = m_results->width() - 2 * m_results->frameWidth();
    // A window 100 pixels wider and 40 taller than the template makes the list 100 wider and 40
    // taller, and moves the progress line down 40 while widening it by 100.
    m_results->setGeometry(m_resultsRect.adjusted(0, 0, extra.width(), extra.height()));
    m_progress->Place(m_progressLineRect.translated(0, extra.height()).adjusted(0, 0, extra.width(), 0));
    // A column as wide as the list stays so; one the user has sized keeps its width.
    QHeaderView* header = m_results->horizontalHeader();
    // Compared with the width before this resize, so a column still filling the list follows it.
    if (header->sectionSize(0) == oldClientWidth) {
        header->resizeSection(0, m_results->width() - 2 * m_results->frameWidth());
    }
}

void MainDialog::contextMenuEvent(QContextMenuEvent* event)
{
    // Without the About command there is no background menu, and QDialog handles the event.
    if (m_backgroundMenu == nullptr) {
        QDialog::contextMenuEvent(event);
        return;
    }
    m_backgroundMenu->popup(event->globalPos());
    event->accept();
}

} // namespace quorvane::ui
