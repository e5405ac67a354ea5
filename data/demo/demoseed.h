#pragma once

#include <QDate>
#include <QStringView>
#include <cstdint>

namespace b2b::sqlite {
class NativeSession;
}

namespace b2b::demo {

// The dealer account that the demo is shown with: log in with this customer
// code and password. The password is in capitals because the main window
// switches Caps Lock on so that typing starts in capitals.
inline constexpr QStringView kDemoDealerCode = u"120.34.001";
inline constexpr QStringView kDemoDealerPassword = u"DEMO1234";

struct SeedOptions {
    // Number of products in the catalogue.
    int products = 3000;
    // Products that may carry a picture: the first ones of the catalogue (three
    // of every four of them get one). Drawing pictures is the slow part of
    // the seed, so a large catalogue still draws only these.
    int picturedProducts = 300;
    // The sequence every random choice is taken from: the same seed, product
    // count and reference date give the same database.
    std::uint64_t randomSeed = 20240917;
    // "Today" of the demo: exchange rates, invoices, payments and orders run
    // up to this day, over the two years before it.
    QDate referenceDate = QDate::currentDate();
};

// Fills a database that createDemoSchema() has just made with the data of a
// car-parts wholesaler: catalogue, prices, stock, pictures, dealers with two
// years of invoices and payments, open orders, ads and feedback. Runs as one
// transaction; on failure nothing is written and sql::DatabaseError is thrown.
// Needs a QGuiApplication for drawing the pictures.
void seedDemoData(sqlite::NativeSession &session, const SeedOptions &options = {});

} // namespace b2b::demo
