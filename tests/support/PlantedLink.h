#pragma once
// A link planted at a name in the data folder, as someone who can write there would leave it: either to
// a file outside the folder ("another owner's", whose content must survive) or dangling (its target must
// not be created). untouched() says whether the program neither wrote through it nor replaced it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <string>

class PlantedLink {
public:
    enum Kind { ToFile, Dangling };
    static constexpr const char* victimContent = "another owner's secret\n";

    PlantedLink(const QString& linkPath, Kind kind)
        : link(linkPath), target(outside.path() + QStringLiteral("/target")), kind(kind) {
        // Mode 0640, as a file the program has no business with; a write through the link would make it 0600.
        QDir().mkpath(QFileInfo(linkPath).absolutePath());
        if (kind == ToFile) {
            QFile f(target);
            if (f.open(QIODevice::WriteOnly))
                f.write(victimContent);
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
            victimPermissions = f.permissions();
        }
        planted = QFile::link(target, link);
    }
    bool isPlanted() const { return planted; }

    ::testing::AssertionResult untouched() const {
        if (QFileInfo(link).symLinkTarget() != QFileInfo(target).absoluteFilePath())
            return ::testing::AssertionFailure() << "the link at " << link.toStdString() << " was replaced";
        if (kind == Dangling) {
            if (QFileInfo::exists(target))
                return ::testing::AssertionFailure() << "the dangling link's target was created";
            return ::testing::AssertionSuccess();
        }
        QFile f(target);
        if (!f.open(QIODevice::ReadOnly) || f.readAll() != victimContent)
            return ::testing::AssertionFailure() << "the linked file was changed";
        if (f.permissions() != victimPermissions)
            return ::testing::AssertionFailure() << "the linked file's mode was changed";
        return ::testing::AssertionSuccess();
    }

    static std::string kindName(const ::testing::TestParamInfo<Kind>& info) {
        return info.param == ToFile ? "LinkToAnotherFile" : "DanglingLink";
    }

private:
    QTemporaryDir outside;
    QString link;
    QString target;
    Kind kind;
    bool planted = false;
    QFileDevice::Permissions victimPermissions;
};
