#pragma once

#include "check/RunCheck.h"
#include "ui/Prompts.h"
#include "ui/ResultsListModel.h"

#include <QDialog>
#include <QRect>
#include <QSize>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTableView;

namespace quorvane {
class ResultsSink;
} // namespace quorvane

namespace quorvane::ui {

class BannerImage;
class BrokenOnlyFilter;
class HyperlinkLabel;
class ProgressLine;

// The program's main window: the URL field, "Check Site Links", the results list with its context
// menu and the progress line under it, the banner and the advertising lines. Runs one check (or
// re-check of the broken rows) at a time on a worker thread that it owns; a new check supersedes
// the running one, Escape stops it, and closing the window stops and joins every check. The list
// takes whatever room the window is given beyond its template's size.
class MainDialog : public QDialog
{
    Q_OBJECT

public:
    // What runs a check on the worker thread; the check job unless a test swaps it.
    using CheckRunner =
        std::function<CheckOutcome(const std::string&, ResultsSink&, const CheckOptions&, std::stop_token)>;

    // `aboutCommandText` names the About command in the background menu; when it is empty the
    // window offers no About command at all.
    explicit MainDialog(QWidget* parent = nullptr);
    MainDialog(QWidget* parent, const QString& aboutCommandText);
    ~MainDialog() override;
    MainDialog(const MainDialog&) = delete;
    MainDialog& operator=(const MainDialog&) = delete;

    // Seams for tests: where messages and file names come from, what runs a check, and how checks
    // and re-checks run (the command line's defaults unless told otherwise).
    void SetPrompts(Prompts* prompts);
    void SetCheckRunner(CheckRunner runner);
    void SetCheckOptions(const CheckOptions& options);

    // Puts the address into the URL field and checks it, as the user typing it would.
    void CheckAddress(const QString& address);

    [[nodiscard]] ResultsListModel& Results() { return *m_model; }
    // True while a check's worker thread has not yet returned, superseded ones included.
    [[nodiscard]] bool IsCheckRunning() const;
    [[nodiscard]] QMenu* ResultsMenu() const { return m_resultsMenu; }
    // The line under the list that tells how far the check has come.
    [[nodiscard]] QString ProgressText() const;
    // The menu on the window's background; null when there is no About command.
    [[nodiscard]] QMenu* BackgroundMenu() const { return m_backgroundMenu; }

    void OnCheckSiteLinks();
    void OnDownloadNow();
    void OnResultsDblClk();
    void OnCheckSelectedUrl();
    void OnCheckBrokenAgain();
    void OnOpenSelectedUrl();
    void OnCopySelectedUrl();
    void OnCopyAllLinks();
    void OnSaveAllLinks();
    void OnResultsRClick(const QPoint& position);
    void OnAbout();

    // Requests every running check to stop and waits until each has returned.
    void StopChecks();
    // Requests the running check to stop and returns at once; its list stays as it is.
    void StopRunningCheck();

protected:
    void done(int result) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct RunningCheck
    {
        std::shared_ptr<std::atomic<bool>> finished;
        std::jthread thread;
    };

    void BuildControls();
    void BuildMenus(const QString& aboutCommandText);
    // A command of the window, named `objectName`, that runs `handler` when triggered.
    QAction* NewCommand(const QString& objectName, void (MainDialog::*handler)());
    void CheckTyped(const std::string& typed);
    [[nodiscard]] std::optional<int> SelectedRow() const;
    // Runs `job` on a new worker thread that writes into the list as check `check`; `rows` are the
    // texts of the rows already in the list, for a job that marks them in place.
    using Job = std::function<void(ResultsSink& sink, std::stop_token stop)>;
    void StartJob(ResultsListModel::CheckNumber check, Job job, std::vector<std::string> rows = {});
    void ShowWaitCursor(bool busy);
    void OnCheckFinished();

    ResultsListModel* m_model = nullptr;
    QTableView* m_results = nullptr;
    HyperlinkLabel* m_description = nullptr;
    HyperlinkLabel* m_productName = nullptr;
    BannerImage* m_banner = nullptr;
    QLineEdit* m_url = nullptr;
    QPushButton* m_checkSiteLinks = nullptr;
    QPushButton* m_downloadNow = nullptr;
    QMenu* m_resultsMenu = nullptr;
    QMenu* m_backgroundMenu = nullptr;
    QLabel* m_progressText = nullptr;
    QProgressBar* m_progressBar = nullptr;
    // The results menu's commands and the About command, each connected to its own handler.
    QAction* m_checkSelectedUrl = nullptr;
    QAction* m_checkBrokenAgain = nullptr;
    QAction* m_showBrokenOnly = nullptr;
    QAction* m_openSelectedUrl = nullptr;
    QAction* m_copySelectedUrl = nullptr;
    QAction* m_copyAllLinks = nullptr;
    QAction* m_saveAllLinks = nullptr;
    QAction* m_close = nullptr;
    QAction* m_about = nullptr;
    DesktopPrompts m_desktopPrompts;
    Prompts* m_prompts = &m_desktopPrompts;
    CheckRunner m_runCheck;
    CheckOptions m_options;
    bool m_waitCursorShown = false;
    ProgressLine* m_progress = nullptr;
    BrokenOnlyFilter* m_brokenOnly = nullptr;
    // The newest check or re-check the list belongs to.
    ResultsListModel::CheckNumber m_currentCheck = 0;
    // Where the template put the list and the progress line, for a window of the template's size.
    QSize m_templateSize;
    QRect m_resultsRect;
    QRect m_progressLineRect;
    // Declared last so that its threads are gone before anything they write to.
    std::vector<RunningCheck> m_checks;
};

} // namespace quorvane::ui
