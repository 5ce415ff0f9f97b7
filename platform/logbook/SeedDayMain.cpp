/*
 * Turns the command line into options for a day seeder, opens the logbook in the directory named
 * first, lets the seeder fill it and prints the counts. Exit code 2 means bad arguments, found
 * before the logbook is opened; 1 means the seeding reported failure, and the counts are printed
 * even then; 0 means success.
 */
#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>

#include "logbook/LogbookDaySeeder.h"
#include "logbook/LogbookStandIn.h"

// logbook-seed-day <directory> [day start, ms since the epoch; default: today 00:00 local]
// Writes a day at sea into <directory>/logbook.sqlite, the stand-in's database.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <logbook directory> [day start ms]\n", argv[0]);
        return 2;
    }
    platform::LogbookDaySeeder::Options options;
    // Starts true because only the branch that parses an argument writes it; text such as 12x
    // turns it false.
    bool ok = true;
    options.dayStartMs = argc > 2 ? QString::fromLocal8Bit(argv[2]).toULongLong(&ok)
                                  : static_cast<uint64_t>(QDateTime(QDate::currentDate(), QTime(0, 0)).toMSecsSinceEpoch());
    if (!ok) {
        std::fprintf(stderr, "day start is not a number of milliseconds: %s\n", argv[2]);
        return 2;
    }
    platform::LogbookStandIn logbook(QString::fromLocal8Bit(argv[1]));
    platform::LogbookDaySeeder::Counts counts;
    const bool written = platform::LogbookDaySeeder::seedDay(logbook, options, counts);
    std::printf("track %llu, sentences %llu, alerts %llu, settings %llu\n",
                static_cast<unsigned long long>(counts.track), static_cast<unsigned long long>(counts.sentences),
                static_cast<unsigned long long>(counts.alerts), static_cast<unsigned long long>(counts.settings));
    return written ? 0 : 1;
}
