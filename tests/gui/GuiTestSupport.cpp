#include "GuiTestSupport.h"

#include "res/Resources.h"

#include "net/CurlGlobal.h"

#include <QApplication>
#include <QDesktopServices>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <memory>

namespace quorvane::test {
namespace {

const char* const kSchemes[] = {"http", "https", "ftp", "mailto", "file"};

} // namespace

void RecordingPrompts::ShowMessage(QWidget* /*parent*/, const QString& text)
{
    messages.append(text);
}

QString RecordingPrompts::AskSaveFileName(QWidget* /*parent*/)
{
    ++fileDialogs;
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
}

UrlRecorder::UrlRecorder()
{
    for (const char* scheme : kSchemes) {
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
    auto timer = std::make_shared<QTimer>();
    timer->setInterval(10);
    QObject::connect(timer.get(), &QTimer::timeout, [timer, action = std::move(action)]() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) {
            return;
        }
        timer->stop();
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
    const net::CurlGlobal curl;
    QApplication application(argc, argv);
    res::InitResources();
    return QTest::qExec(&test, argc, argv);
}

} // namespace quorvane::test
