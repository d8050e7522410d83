/*
 * Writes the support bundle to the path in the arguments through TSupportBundle::write and turns
 * the outcome into a message and an exit status, pointing to --force when writing failed without
 * it.
 */
#include "SupportBundleCommand.h"

#include "CliArguments.h"
#include "SupportBundle.h"

#include <QDir>
#include <QTextStream>

#include <cstdio>

int supportBundleCommand(const TCliArguments& args) {
    QString error;
    if (!TSupportBundle::write(args.bundle, error, args.force)) {
        QTextStream(stderr) << "padmist-cli: cannot write the support bundle "
                            << QDir::toNativeSeparators(args.bundle) << ": " << error
                            << (args.force ? QString() : QStringLiteral("; --force replaces it")) << '\n';
        return 1;
    }
    QTextStream(stdout) << "Support bundle written to " << QDir::toNativeSeparators(args.bundle) << '\n';
    return 0;
}
