/*
 * Support code shared by the window tests: RecordingPrompts answers file and message prompts from
 * queues the test fills, UrlRecorder takes over the desktop URL handlers of the listed schemes
 * while it lives, WhenModalShown acts on a modal dialog once it appears, and RunGuiTest prepares
 * the process and runs one test object.
 */
#include "GuiTestSupport.h"

#include "net/CurlGlobal.h"
#include "ui/Pictures.h"

#include <QApplication>
#include <QDesktopServices>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <memory>

namespace quorvane::test {
namespace {

// The schemes UrlRecorder registers for and unregisters again; both loops read this one list, so
// they stay paired.
const char* const kSchemes[] = {"http", "https", "ftp", "mailto", "file"};

} // namespace

void RecordingPrompts::ShowMessage(QWidget* /*parent*/, const QString& text)
{
    messages.append(text);
}

ui::SaveChoice RecordingPrompts::AskSaveFileName(QWidget* /*parent*/)
{
    ++fileDialogs;
    ui::SaveChoice choice;
    // Each call consumes one queued name and one queued format, the two queues independently.
    choice.path = fileNames.isEmpty() ? QString() : fileNames.takeFirst();
    choice.format = formats.isEmpty() ? ui::ListFormat::Text : formats.takeFirst();
    return choice;
}

UrlRecorder::UrlRecorder()
{
    for (const char* scheme : kSchemes) {
        // Qt calls Open by name through the meta-object system, so Open must stay a slot.
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Open");
    }
}

UrlRecorder::~UrlRecorder()
{
    for (const char* scheme : kSchemes) {
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
}

void UrlRecorder::Open(const QUrl& url)
{
    opened.append(url);
}

void WhenModalShown(std::function<void(QWidget*)> action)
{
    // Looks every 10 ms for about five seconds, then gives up; deletes itself either way.
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(10);
    auto ticks = std::make_shared<int>(0);
    // The counter sits in a shared_ptr so the non-mutable lambda can change it; stopping before
    // the action keeps a nested event loop inside the action from firing the timer again.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, ticks, action = std::move(action)]() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) {
            if (++*ticks > 500) {
                timer->stop();
                timer->deleteLater();
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        action(modal);
        modal->close();
    });
    timer->start();
}

int RunGuiTest(int argc, char** argv, QObject& test)
{
    // Tests talk to loopback servers only: no proxy of the environment may take their requests.
    setenv("no_proxy", "*", 1);
    setenv("NO_PROXY", "*", 1);
    // Declared before the application, so libcurl stays set up until after the QApplication is
    // destroyed.
    const CurlGlobal curl;
    QApplication application(argc, argv);
    ui::InitResources();
    return QTest::qExec(&test, argc, argv);
}

} // namespace quorvane::test
