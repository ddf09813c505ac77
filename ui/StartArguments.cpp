/*
 * Reads the command line without an application object, knowing only -h/--help and -v/--version as
 * options. The result's action says whether to open the window, print help or the version, or
 * report an error. Help and version are looked for before the parse result is used, so they win
 * even on a line that fails to parse.
 */
#include "ui/StartArguments.h"

#include <QCommandLineParser>

namespace quorvane::ui {
namespace {

void Describe(QCommandLineParser& parser)
{
    // Each short and long name share one option, so isSet finds either spelling.
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("v"), QStringLiteral("version")}));
}

} // namespace

StartArguments ParseStartArguments(const QStringList& arguments)
{
    QCommandLineParser parser;
    Describe(parser);
    StartArguments result;
    // Help and version win over anything else on the line, Qt's own options included, which
    // only the application object knows.
    const bool parsed = parser.parse(arguments);
    // Help is tested before version, so a line with both prints help.
    if (parser.isSet(QStringLiteral("help"))) {
        result.action = StartArguments::Action::Help;
        return result;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        result.action = StartArguments::Action::Version;
        return result;
    }
    // Unknown options make parse fail, but that counts only once help and version have been ruled
    // out.
    if (!parsed) {
        result.action = StartArguments::Action::Error;
        result.error = parser.errorText();
        return result;
    }
    const QStringList addresses = parser.positionalArguments();
    // Two addresses give "Give one address at most, not 2.".
    if (addresses.size() > 1) {
        result.action = StartArguments::Action::Error;
        result.error = QStringLiteral("Give one address at most, not %1.").arg(addresses.size());
        return result;
    }
    if (!addresses.isEmpty()) {
        // With no positional argument, address stays empty and the window opens without checking a
        // page.
        result.address = addresses.constFirst();
    }
    return result;
}

QString StartUsage()
{
    return QStringLiteral("Usage: quorvane [OPTIONS] [ADDRESS]\n"
                          "Checks the links and images of a web page in a window.\n"
                          "\n"
                          "  ADDRESS        check this page (http or https) as soon as the window opens\n"
                          "  -h, --help     print this help and exit\n"
                          "  -v, --version  print the version and exit\n"
                          "\n"
                          "Qt's own options, such as -platform and -style, are accepted too.\n");
}

} // namespace quorvane::ui
