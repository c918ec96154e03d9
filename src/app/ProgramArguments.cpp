/*
 * Reads the command line before any window exists, and holds Qt's start-up messages until it is
 * known whether a display could be opened. ReadProgramArguments uses a short-lived
 * QCoreApplication with translations, so help, errors and the no-display line come out in the
 * session's language. It returns an exit code for help, version or a parse error, or else the
 * address operand. BeginDisplayCheck and EndDisplayCheck go around the creation of the window's
 * application; ReadProgramArguments must run first, since it builds the line printed when no
 * display answers.
 */
#include "app/ProgramArguments.h"

#include "app/UiTranslations.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QList>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace quarrow {
namespace {

// Uses the same context as the QT_TRANSLATE_NOOP marks below, so the marked texts are found at run
// time.
QString Tr(const char* text) {
    return QCoreApplication::translate("ProgramArguments", text);
}

// The options QApplication and QGuiApplication take out of argv themselves: accepted here so
// that they are not refused, and listed so that --help shows them.
QList<QCommandLineOption> QtOptions() {
    struct QtOption {
        const char* name;
        const char* valueName; // nullptr for a flag; shown translated, as Qt's own help is
        const char* description;
    };
    // QT_TRANSLATE_NOOP only marks the texts for extraction; the array keeps them untranslated,
    // and Tr translates each one when the list is built.
    static const QtOption options[] = {
        {"platform", QT_TRANSLATE_NOOP("ProgramArguments", "name[:options]"),
         QT_TRANSLATE_NOOP("ProgramArguments",
                           "Qt: the platform plugin (xcb, wayland, offscreen).")},
        {"platformpluginpath", QT_TRANSLATE_NOOP("ProgramArguments", "path"),
         QT_TRANSLATE_NOOP("ProgramArguments", "Qt: where to look for platform plugins.")},
        {"platformtheme", QT_TRANSLATE_NOOP("ProgramArguments", "theme"),
         QT_TRANSLATE_NOOP("ProgramArguments", "Qt: the platform theme.")},
        {"plugin", QT_TRANSLATE_NOOP("ProgramArguments", "plugin"),
         QT_TRANSLATE_NOOP("ProgramArguments", "Qt: an input plugin to load.")},
        {"display", QT_TRANSLATE_NOOP("ProgramArguments", "host:screen"),
         QT_TRANSLATE_NOOP("ProgramArguments", "Qt: the X display to use.")},
        {"geometry", QT_TRANSLATE_NOOP("ProgramArguments", "geometry"),
         QT_TRANSLATE_NOOP("ProgramArguments", "Qt: the main window's geometry on X.")},
        {"qwindowgeometry", QT_TRANSLATE_NOOP("ProgramArguments", "geometry"),
         QT_TRANSLATE_NOOP("ProgramArguments", "Qt: the main window's geometry.")},
        {"qwindowicon", QT_TRANSLATE_NOOP("ProgramArguments", "icon"),
         QT_TRANSLATE_NOOP("ProgramArguments", "Qt: the window icon.")},
        {"qwindowtitle", QT_TRANSLATE_NOOP("ProgramArguments", "title"),
         QT_TRANSLATE_NOOP("ProgramArguments", "Qt: the window title.")},
        {"session", QT_TRANSLATE_NOOP("ProgramArguments", "session"),
         QT_TRANSLATE_NOOP("ProgramArguments", "Qt: restore an earlier session.")},
        {"style", QT_TRANSLATE_NOOP("ProgramArguments", "style"),
         QT_TRANSLATE_NOOP("ProgramArguments", "Qt: the widget style.")},
        {"stylesheet", QT_TRANSLATE_NOOP("ProgramArguments", "file"),
         QT_TRANSLATE_NOOP("ProgramArguments", "Qt: a style sheet to apply.")},
        {"reverse", nullptr,
         QT_TRANSLATE_NOOP("ProgramArguments", "Qt: lay the window out right to left.")},
        {"widgetcount", nullptr,
         QT_TRANSLATE_NOOP("ProgramArguments", "Qt: count the widgets left at exit.")},
    };
    QList<QCommandLineOption> list;
    for (const QtOption& option : options) {
        QCommandLineOption each(QString::fromLatin1(option.name), Tr(option.description));
        // Flags get no value name, so the parser does not take the next word as their value.
        if (option.valueName != nullptr)
            each.setValueName(Tr(option.valueName));
        list.push_back(each);
    }
    return list;
}

void Print(std::FILE* stream, const QString& text) {
    // Converted to the local 8-bit encoding and flushed, so the text is out before the caller
    // exits.
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// What Qt says while the application is made, held until it is known whether it could be.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};
// Non-null only between BeginDisplayCheck and EndDisplayCheck, the only time HoldMessage is
// installed.
std::vector<HeldMessage>* heldMessages = nullptr;
QtMessageHandler earlierHandler = nullptr;
// Built in ReadProgramArguments because the translators there are gone by the time a fatal message
// arrives.
QByteArray noDisplayLine; // in the session's language, made while translations were at hand

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // _Exit(1) ends the process before Qt can abort, and the held messages are dropped. Since
    // _Exit does not flush stdio, stderr is flushed by hand first.
    if (type == QtFatalMsg) {
        // Qt aborts when no platform plugin can start, which without a display is every one.
        std::fputs(noDisplayLine.constData(), stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    // The category is copied, because the context is valid only during this call.
    heldMessages->push_back({type, QByteArray(context.category), text});
}

} // namespace

ProgramArguments ReadProgramArguments(int argc, char** argv) {
    ProgramArguments result;
    // An application of its own for the translations; the window's comes later, if at all.
    QCoreApplication core(argc, argv);
    UiTranslations translations;
    translations.Install(SessionUiLanguage());
    noDisplayLine = (QStringLiteral("quarrow: ") +
                     QCoreApplication::translate(
                         "ProgramArguments",
                         "cannot open the window: no display answers (run it in a desktop session, "
                         "where DISPLAY or WAYLAND_DISPLAY is set)") +
                     QLatin1Char('\n'))
                        .toLocal8Bit();

    QCommandLineParser parser;
    // Accepts single-dash long options as Qt does, e.g. "-style fusion" as well as "--style
    // fusion".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QCoreApplication::translate(
        "ProgramArguments",
        "Browse local disks and the SMB network in one tree, and find files in them."));
    const QCommandLineOption help(
        {QStringLiteral("h"), QStringLiteral("help")},
        QCoreApplication::translate("ProgramArguments", "Show this help and exit."));
    const QCommandLineOption version(
        {QStringLiteral("v"), QStringLiteral("version")},
        QCoreApplication::translate("ProgramArguments", "Show the version and exit."));
    parser.addOption(help);
    parser.addOption(version);
    // Qt's own options are accepted and shown in the help, but their values are not read here;
    // QApplication takes them from argv itself.
    parser.addOptions(QtOptions());
    parser.addPositionalArgument(
        QCoreApplication::translate("ProgramArguments", "address"),
        QCoreApplication::translate(
            "ProgramArguments",
            "The place to show: a local path, //server/share/folder, \\\\server\\share, "
            "smb://server/share or a name of the Desktop."),
        QCoreApplication::translate("ProgramArguments", "[address]"));

    // parse rather than process, so errors, help and version are handled here with their own
    // codes: 2 for an error, 0 for help or version.
    if (!parser.parse(QCoreApplication::arguments())) {
        Print(stderr, QStringLiteral("quarrow: %1\n").arg(parser.errorText()) +
                          QCoreApplication::translate(
                              "ProgramArguments", "Try 'quarrow --help' for more information.\n"));
        result.exitCode = 2;
        return result;
    }
    if (parser.isSet(help)) {
        Print(stdout, parser.helpText());
        result.exitCode = 0;
        return result;
    }
    if (parser.isSet(version)) {
        Print(stdout, QStringLiteral("quarrow %1\n").arg(QStringLiteral(QUARROW_VERSION)));
        result.exitCode = 0;
        return result;
    }
    // Further operands are ignored, as they always were.
    const QStringList operands = parser.positionalArguments();
    // Only the first operand is kept as the address.
    if (!operands.isEmpty())
        result.address = operands.front();
    return result;
}

void BeginDisplayCheck() {
    // Freed in EndDisplayCheck.
    heldMessages = new std::vector<HeldMessage>;
    earlierHandler = qInstallMessageHandler(HoldMessage);
}

void EndDisplayCheck() {
    // The earlier handler is restored first, so the replayed messages go to it and not back into
    // the queue, which is released just below.
    qInstallMessageHandler(earlierHandler);
    const std::unique_ptr<std::vector<HeldMessage>> held(heldMessages);
    heldMessages = nullptr;
    for (const HeldMessage& message : *held) {
        // Only the category survives the hold; the file, line and function are left empty.
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
}

} // namespace quarrow
