// A stand-in for the engine that tells how the run-as launcher started it. It
// adopts the handed-over credentials as the engine does, writes one JSON object
// to the descriptor named by FERRY_TEST_RUNAS_REPORT_FD, and ends:
//   arguments     its arguments after the program path
//   environment   its whole environment as it started, {name: value}
//   workingFolder its working folder
//   adoptError    why the credentials could not be adopted ("" when they were)
//   credentials   {user, password, domain} adopted, absent when none
//   handOffOpen   whether the descriptor named by FERRYMAIL_CREDENTIAL_FD was
//                 still open after the adoption
#include "platform/outlook/credentials.h"

#include <QByteArray>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <unistd.h>

extern char **environ;

int main(int argc, char **argv)
{
    bool ok = false;
    const int reportFd = qEnvironmentVariable("FERRY_TEST_RUNAS_REPORT_FD").toInt(&ok);
    if (!ok)
        return 3;

    QJsonObject report;
    QJsonArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    report["arguments"] = arguments;
    QJsonObject environment;
    for (char **entry = environ; *entry; ++entry) {
        const QString text = QString::fromLocal8Bit(*entry);
        const qsizetype equals = text.indexOf(u'=');
        environment[text.left(equals)] = text.mid(equals + 1);
    }
    report["environment"] = environment;
    report["workingFolder"] = QDir::currentPath();

    const int handOffFd = qEnvironmentVariable(outlook::kCredentialFdVariable).toInt();
    QString error;
    report["adoptError"] = outlook::adoptInheritedNetworkCredentials(&error) ? QString() : error;
    if (const auto credentials = outlook::networkCredentials())
        report["credentials"] = QJsonObject{
            {"user", credentials->user}, {"password", credentials->password}, {"domain", credentials->domain}};
    report["handOffOpen"] = handOffFd > 2 && ::fcntl(handOffFd, F_GETFD) != -1;

    const QByteArray bytes = QJsonDocument(report).toJson(QJsonDocument::Compact);
    return ::write(reportFd, bytes.constData(), size_t(bytes.size())) == bytes.size() ? 0 : 4;
}
