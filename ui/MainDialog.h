#pragma once

#include "check/RunCheck.h"
#include "ui/Prompts.h"
#include "ui/ResultsListModel.h"

#include <QDialog>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;

namespace quorvane {
class ResultsSink;
} // namespace quorvane

namespace quorvane::ui {

class BannerImage;
class HyperlinkLabel;

// The program's main window: the URL field, "Check Site Links", the results list with its context
// menu, the banner and the advertising lines. Runs one check at a time on a worker thread that it
// owns; a new check supersedes the running one, and closing the window stops and joins every check.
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

    // Seams for tests: where messages and file names come from, and what runs a check.
    void SetPrompts(Prompts* prompts);
    void SetCheckRunner(CheckRunner runner);

    [[nodiscard]] ResultsListModel& Results() { return *m_model; }
    // True while a check's worker thread has not yet returned, superseded ones included.
    [[nodiscard]] bool IsCheckRunning() const;
    [[nodiscard]] QMenu* ResultsMenu() const { return m_resultsMenu; }
    // The menu on the window's background; null when there is no About command.
    [[nodiscard]] QMenu* BackgroundMenu() const { return m_backgroundMenu; }

    void OnCheckSiteLinks();
    void OnDownloadNow();
    void OnResultsDblClk();
    void OnCheckSelectedUrl();
    void OnOpenSelectedUrl();
    void OnCopySelectedUrl();
    void OnCopyAllLinks();
    void OnSaveAllLinks();
    void OnResultsRClick(const QPoint& position);
    void OnAbout();

    // Requests every running check to stop and waits until each has returned.
    void StopChecks();

protected:
    void done(int result) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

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
    void StartCheck(ResultsListModel::CheckNumber check, std::string address);
    void ShowWaitCursor(bool busy);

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
    // The results menu's commands and the About command, each connected to its own handler.
    QAction* m_checkSelectedUrl = nullptr;
    QAction* m_openSelectedUrl = nullptr;
    QAction* m_copySelectedUrl = nullptr;
    QAction* m_copyAllLinks = nullptr;
    QAction* m_saveAllLinks = nullptr;
    QAction* m_close = nullptr;
    QAction* m_about = nullptr;
    DesktopPrompts m_desktopPrompts;
    Prompts* m_prompts = &m_desktopPrompts;
    CheckRunner m_runCheck;
    bool m_waitCursorShown = false;
    // Declared last so that its threads are gone before anything they write to.
    std::vector<RunningCheck> m_checks;
};

} // namespace quorvane::ui
