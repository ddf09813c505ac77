#include "ui/StartArguments.h"

#include <QCommandLineParser>

namespace quorvane::ui {
namespace {

void Describe(QCommandLineParser& parser)
{
    parser.setApplicationDescription(
        QStringLiteral("Checks the links and images of a web page in a window."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("address"),
                                 QStringLiteral("The address of a page to check at once (http or https)."),
                                 QStringLiteral("[ADDRESS]"));
}

} // namespace

StartArguments ParseStartArguments(const QStringList& arguments)
{
    QCommandLineParser parser;
    Describe(parser);
    StartArguments result;
    if (!parser.parse(arguments)) {
        result.action = StartArguments::Action::Error;
        result.error = parser.errorText();
        return result;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        result.action = StartArguments::Action::Help;
        return result;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        result.action = StartArguments::Action::Version;
        return result;
    }
    const QStringList addresses = parser.positionalArguments();
    if (addresses.size() > 1) {
        result.action = StartArguments::Action::Error;
        result.error = QStringLiteral("Give one address at most, not %1.").arg(addresses.size());
        return result;
    }
    if (!addresses.isEmpty()) {
        result.address = addresses.constFirst();
    }
    return result;
}

QString StartUsage()
{
    QCommandLineParser parser;
    Describe(parser);
    return parser.helpText();
}

} // namespace quorvane::ui
