// The parts catalogue of the demo wholesaler: products for real vehicle
// brands and models, with OEM and maker codes, list and campaign prices in
// TL, EUR and USD, units, stock states and pictures.

#include "demopictures.h"
#include "demoschema.h"
#include "demoseedparts.h"

namespace b2b::demo::seed {

namespace {

// Seeds the demo database's parts catalogue from static tables of vehicle brands and models,
// makers grouped by part kind, product groups and part types. seedCatalogue creates the product
// groups first, then makes options.products products. Each one takes the next model from a
// flattened list that wraps around, draws a part type, a maker, codes, a name, a price, a stock
// state and an optional picture from c.random, and writes STOK, STK_FIYAT, STK_AYLIK, STK_BIRIM
// and USER_PROGRAM rows through prepared statements. Brand and model groups are added lazily by
// name. Generated products are recorded in c.products and c.picturedProductIds for the rest of the
// seed, and one fixed product is written last, outside that list.
struct Model {
    const char16_t *name;
    int firstYear;
};

// A vehicle brand. Its models are flattened by allModels in table order, one engine is picked per
// product for the product name, and oemPattern is handed to c.random.fill for the OEM codes.
struct Brand {
    const char16_t *name;
    QList<Model> models;
    QList<const char16_t *> engines;
    const char16_t *oemPattern;
    // Multiplies the drawn TL price, so a 1000 TL part costs 1600 TL for MERCEDES-BENZ and 900 TL
    // for DACIA.
    double priceFactor;
};

// Model names are unique over all brands: the catalogue's model list is
// filtered by the model name alone.
const QList<Brand> &brands()
{
    // A function-local static is built once on first call and lives for the whole program, so the
    // returned reference stays valid. Indices into this list and into each models list are stored
    // in ModelRef, so reordering entries changes which product gets which model.
    static const QList<Brand> list = {
        {u"FIAT",
         {{u"DOBLO", 2001},
          {u"EGEA", 2015},
          {u"LINEA", 2007},
          {u"PUNTO", 1999},
          {u"FIORINO", 2008},
          {u"PALIO", 1998},
          {u"ALBEA", 2002},
          {u"DUCATO", 2006}},
         {u"1.3 MJTD", u"1.4 FIRE", u"1.6 MJTD", u"1.4 T-JET"},
         u"5#######",
         1.0},
        {u"RENAULT",
         {{u"CLIO", 2005},
          {u"MEGANE", 2003},
          {u"SYMBOL", 2008},
          {u"FLUENCE", 2010},
          {u"KANGOO", 2008},
          {u"CAPTUR", 2013},
          {u"TALISMAN", 2016}},
         {u"1.5 DCI", u"1.2 16V", u"1.6 16V", u"1.3 TCE"},
         u"77########",
         1.0},
        {u"FORD",
         {{u"FOCUS", 2004},
          {u"FIESTA", 2002},
          {u"TRANSIT", 2006},
          {u"TRANSIT CONNECT", 2002},
          {u"COURIER", 2014},
          {u"MONDEO", 2007},
          {u"KUGA", 2013}},
         {u"1.6 TDCI", u"1.5 ECOBOOST", u"2.2 TDCI", u"1.0 ECOBOOST"},
         u"#######",
         1.05},
        {u"VOLKSWAGEN",
         {{u"GOLF", 2004},
          {u"PASSAT", 2005},
          {u"POLO", 2009},
          {u"JETTA", 2011},
          {u"CADDY", 2004},
          {u"TRANSPORTER", 2003},
          {u"TIGUAN", 2008}},
         {u"1.6 TDI", u"1.4 TSI", u"2.0 TDI", u"1.0 TSI"},
         u"#@0######@",
         1.2},
        {u"TOYOTA",
         {{u"COROLLA", 2007},
          {u"YARIS", 2006},
          {u"AURIS", 2007},
          {u"C-HR", 2016},
          {u"HILUX", 2005},
          {u"RAV4", 2006}},
         {u"1.33 VVT-I", u"1.6 VVT-I", u"1.4 D-4D", u"1.8 HYBRID"},
         u"#####-#####",
         1.15},
        {u"HYUNDAI",
         {{u"ACCENT", 2006},
          {u"I20", 2009},
          {u"I30", 2007},
          {u"ELANTRA", 2011},
          {u"TUCSON", 2004},
          {u"GETZ", 2002}},
         {u"1.4 CRDI", u"1.6 CRDI", u"1.4 MPI", u"1.6 MPI"},
         u"#####-#@@##",
         1.0},
        {u"OPEL",
         {{u"ASTRA", 2004},
          {u"CORSA", 2006},
          {u"INSIGNIA", 2008},
          {u"VECTRA", 2002},
          {u"COMBO", 2001},
          {u"MOKKA", 2012}},
         {u"1.3 CDTI", u"1.6 16V", u"1.4 TURBO", u"1.7 CDTI"},
         u"9#######",
         1.05},
        {u"PEUGEOT",
         {{u"206", 1998},
          {u"207", 2006},
          {u"208", 2012},
          {u"301", 2012},
          {u"308", 2007},
          {u"3008", 2009},
          {u"PARTNER", 2008}},
         {u"1.6 HDI", u"1.4 HDI", u"1.2 PURETECH", u"1.6 BLUEHDI"},
         u"####.@#",
         1.05},
        {u"CITROEN",
         {{u"C3", 2002}, {u"C4", 2004}, {u"C-ELYSEE", 2012}, {u"BERLINGO", 2008}, {u"NEMO", 2008}},
         {u"1.6 HDI", u"1.4 HDI", u"1.2 PURETECH", u"1.5 BLUEHDI"},
         u"####.@#",
         1.05},
        {u"DACIA",
         {{u"DUSTER", 2010}, {u"SANDERO", 2008}, {u"LOGAN", 2004}, {u"LODGY", 2012}},
         {u"1.5 DCI", u"1.0 SCE", u"1.6 MPI"},
         u"77########",
         0.9},
        {u"HONDA",
         {{u"CIVIC", 2006}, {u"CITY", 2008}, {u"JAZZ", 2008}, {u"CR-V", 2007}},
         {u"1.6 I-VTEC", u"1.5 I-DTEC", u"1.4 I-VTEC"},
         u"#####-@@@-@##",
         1.2},
        {u"KIA",
         {{u"RIO", 2005}, {u"CEED", 2007}, {u"SPORTAGE", 2005}, {u"PICANTO", 2004}},
         {u"1.4 CRDI", u"1.6 CRDI", u"1.25 MPI"},
         u"#####-#@@##",
         1.0},
        {u"MERCEDES-BENZ",
         {{u"SPRINTER", 2006}, {u"VITO", 2004}, {u"C SERİSİ", 2007}, {u"E SERİSİ", 2009}},
         {u"2.2 CDI", u"2.1 CDI", u"1.8 KOMPRESSOR"},
         u"A##########",
         1.6},
        {u"BMW",
         {{u"3 SERİSİ", 2005}, {u"5 SERİSİ", 2003}, {u"1 SERİSİ", 2004}},
         {u"320D", u"520D", u"116I", u"318I"},
         u"###########",
         1.6},
        {u"NISSAN",
         {{u"QASHQAI", 2007}, {u"MICRA", 2003}, {u"JUKE", 2010}, {u"NAVARA", 2005}},
         {u"1.5 DCI", u"1.6 DIG-T", u"2.5 DCI"},
         u"@####-@@##@",
         1.1},
        {u"SKODA",
         {{u"OCTAVIA", 2004}, {u"FABIA", 2007}, {u"SUPERB", 2008}},
         {u"1.6 TDI", u"1.4 TSI", u"2.0 TDI"},
         u"#@0######@",
         1.15},
    };
    return list;
}

// A part maker. prefix plus a running number forms the product code, so makers sharing a prefix,
// such as every BOSCH entry with BSH, still get distinct codes.
struct Maker {
    const char16_t *name;
    const char16_t *prefix; // of the product code
    // Filled by c.random.fill into the maker's own code. An empty pattern, as for ORİJİNAL, makes
    // the product reuse its OEM code instead.
    const char16_t *codePattern;
};

// The part makers that make one kind of part, with their code formats.
enum class Makers {
    BrakePads,
    BrakeHydraulics,
    Filters,
    Clutch,
    ShockAbsorbers,
    Chassis,
    Bearings,
    Steering,
    Belts,
    Gaskets,
    EngineParts,
    Turbochargers,
    Injection,
    Ignition,
    Rotating,
    Sensors,
    Wipers,
    Radiators,
    WaterPumps,
    Lighting,
    Body,
    Exhaust,
};

// Returns the makers for one part kind from a hash built once on first call.
const QList<Maker> &makers(Makers set)
{
    static const QHash<Makers, QList<Maker>> sets = {
        {Makers::BrakePads,
         {{u"TRW", u"TRW", u"GDB####"},
          {u"BOSCH", u"BSH", u"0986494###"},
          {u"BREMBO", u"BRM", u"P#####"},
          {u"FERODO", u"FRD", u"FDB####"},
          {u"TEXTAR", u"TXT", u"2####01"}}},
        {Makers::BrakeHydraulics,
         {{u"TRW", u"TRW", u"PHD###"},
          {u"ATE", u"ATE", u"24.####-####.3"},
          {u"BOSCH", u"BSH", u"0986480###"}}},
        {Makers::Filters,
         {{u"MANN-FILTER", u"MNN", u"W7##/##"},
          {u"MAHLE", u"MHL", u"OC###"},
          {u"FILTRON", u"FLT", u"OP###/#"},
          {u"BOSCH", u"BSH", u"F026407###"}}},
        {Makers::Clutch,
         {{u"LUK", u"LUK", u"6#######00"},
          {u"SACHS", u"SCH", u"3000######"},
          {u"VALEO", u"VAL", u"8#####"}}},
        {Makers::ShockAbsorbers,
         {{u"SACHS", u"SCH", u"31####"},
          {u"MONROE", u"MNR", u"G####"},
          {u"KYB", u"KYB", u"33####"}}},
        {Makers::Chassis,
         {{u"LEMFÖRDER", u"LMF", u"#####01"},
          {u"FEBI BILSTEIN", u"FEB", u"#####"},
          {u"TRW", u"TRW", u"JTE####"},
          {u"MOOG", u"MOG", u"@@-@@-#####"}}},
        {Makers::Bearings,
         {{u"SKF", u"SKF", u"VKBA####"},
          {u"FAG", u"FAG", u"7136#####"},
          {u"SNR", u"SNR", u"R1##.##"}}},
        {Makers::Steering, {{u"TRW", u"TRW", u"JRP###"}, {u"ZF", u"ZFL", u"7###.###.###"}}},
        {Makers::Belts,
         {{u"GATES", u"GTS", u"K0#####XS"},
          {u"CONTITECH", u"CTT", u"CT####K1"},
          {u"INA", u"INA", u"530####10"},
          {u"DAYCO", u"DYC", u"KTB###"}}},
        {Makers::Gaskets,
         {{u"ELRING", u"ELR", u"###.###"},
          {u"VICTOR REINZ", u"VRZ", u"61-#####-00"},
          {u"CORTECO", u"CRT", u"########B"}}},
        {Makers::EngineParts,
         {{u"FEBI BILSTEIN", u"FEB", u"#####"},
          {u"PIERBURG", u"PRB", u"7.#####.##.0"},
          {u"LEMFÖRDER", u"LMF", u"#####01"}}},
        {Makers::Turbochargers,
         {{u"GARRETT", u"GRT", u"######-####S"}, {u"BORGWARNER", u"BWR", u"5439-###-####"}}},
        {Makers::Injection,
         {{u"BOSCH", u"BSH", u"0445110###"},
          {u"DELPHI", u"DLP", u"28######"},
          {u"DENSO", u"DNS", u"DCRI######"}}},
        {Makers::Ignition,
         {{u"NGK", u"NGK", u"@@@#@-##"},
          {u"BOSCH", u"BSH", u"0242######"},
          {u"BERU", u"BER", u"Z###"},
          {u"DENSO", u"DNS", u"DCN-#####"}}},
        {Makers::Rotating,
         {{u"BOSCH", u"BSH", u"0986######"},
          {u"VALEO", u"VAL", u"43####"},
          {u"MAGNETI MARELLI", u"MGM", u"0635####"}}},
        {Makers::Sensors,
         {{u"BOSCH", u"BSH", u"0258######"},
          {u"DENSO", u"DNS", u"DOX-####"},
          {u"NTK", u"NTK", u"#####"}}},
        {Makers::Wipers, {{u"BOSCH", u"BSH", u"3397######"}, {u"VALEO", u"VAL", u"57####"}}},
        {Makers::Radiators,
         {{u"NISSENS", u"NSN", u"6####"},
          {u"BEHR", u"BHR", u"8MK376###"},
          {u"VALEO", u"VAL", u"7####"}}},
        {Makers::WaterPumps,
         {{u"GATES", u"GTS", u"WP0###"},
          {u"SKF", u"SKF", u"VKPC#####"},
          {u"INA", u"INA", u"538####10"}}},
        {Makers::Lighting,
         {{u"HELLA", u"HLL", u"1EJ######"},
          {u"VALEO", u"VAL", u"04####"},
          {u"DEPO", u"DPO", u"###-####@-@E"},
          {u"TYC", u"TYC", u"20-####-##-2"}}},
        {Makers::Body,
         {{u"DEPO", u"DPO", u"###-####@"},
          {u"TYC", u"TYC", u"###-####-##"},
          {u"ORİJİNAL", u"ORJ", u""}}},
        {Makers::Exhaust, {{u"BOSAL", u"BSL", u"###-###"}, {u"WALKER", u"WLK", u"#####"}}},
    };
    // The result of constFind is dereferenced without a check, so every Makers value needs an
    // entry in the hash. All 22 values have one, and any new enum value must get one too.
    return *sets.constFind(set);
}

// Product groups with the discount group (index into the stock discount
// groups: A mechanical, B filters and service, C engine and electrics,
// D body and lighting) that their parts fall into.
struct ProductGroup {
    const char16_t *name;
    // Index 0 to 3 into c.stockDiscountGroupIds, in the A to D order above.
    int discountGroup;
};
// The order matters: PartType::group indexes this list, and seedCatalogue creates the groups in
// this order so that productGroupIds[i] is the id of entry i. The fixed lamp at the end uses index
// 7, AYDINLATMA.
const QList<ProductGroup> &productGroups()
{
    static const QList<ProductGroup> list = {
        {u"FREN SİSTEMİ", 0},         {u"FİLTRELER", 1},
        {u"DEBRİYAJ VE ŞANZIMAN", 0}, {u"SÜSPANSİYON VE DİREKSİYON", 0},
        {u"MOTOR PARÇALARI", 2},      {u"ATEŞLEME VE ELEKTRİK", 2},
        {u"SOĞUTMA SİSTEMİ", 2},      {u"AYDINLATMA", 3},
        {u"KAPORTA VE DIŞ AKSAM", 3}, {u"EGZOZ SİSTEMİ", 0},
    };
    return list;
}

struct PartType {
    const char16_t *name;
    // Index into productGroups, 0 to 9.
    int group;
    Makers makers;
    // Chooses the drawing that pictures::product makes for the product's picture.
    PartShape shape;
    // Looked up by name in c.units, so each unit named here must exist there.
    const char16_t *unit;
    int minPrice; // TL without VAT, for an ordinary car
    // Upper bound of the TL price draw. The drawn price is then scaled by the brand's priceFactor
    // before it is converted to the product's currency.
    int maxPrice;
};

const QList<PartType> &partTypes()
{
    using S = PartShape;
    using M = Makers;
    // Each product draws one entry from this list with c.random.pick, and then one maker from the
    // entry's Makers set.
    static const QList<PartType> list = {
        {u"FREN BALATASI ÖN", 0, M::BrakePads, S::BrakePad, u"TAKIM", 900, 2800},
        {u"FREN BALATASI ARKA", 0, M::BrakePads, S::BrakePad, u"TAKIM", 700, 2200},
        {u"FREN DİSKİ ÖN", 0, M::BrakePads, S::BrakeDisc, u"ÇİFT", 1500, 4800},
        {u"FREN DİSKİ ARKA", 0, M::BrakePads, S::BrakeDisc, u"ÇİFT", 1300, 4000},
        {u"FREN KAMPANASI ARKA", 0, M::BrakePads, S::BrakeDisc, u"ADET", 1200, 3500},
        {u"FREN MERKEZİ", 0, M::BrakeHydraulics, S::Gear, u"ADET", 1500, 4200},
        {u"FREN HORTUMU ÖN", 0, M::BrakeHydraulics, S::Gear, u"ADET", 200, 650},
        {u"ABS SENSÖRÜ ÖN", 0, M::Sensors, S::SparkPlug, u"ADET", 600, 2200},
        {u"YAĞ FİLTRESİ", 1, M::Filters, S::Filter, u"ADET", 180, 650},
        {u"HAVA FİLTRESİ", 1, M::Filters, S::Filter, u"ADET", 250, 900},
        {u"POLEN FİLTRESİ", 1, M::Filters, S::Filter, u"ADET", 200, 700},
        {u"POLEN FİLTRESİ KARBONLU", 1, M::Filters, S::Filter, u"ADET", 300, 950},
        {u"YAKIT FİLTRESİ", 1, M::Filters, S::Filter, u"ADET", 350, 1500},
        {u"DEBRİYAJ SETİ", 2, M::Clutch, S::Gear, u"SET", 4500, 16000},
        {u"DEBRİYAJ RULMANI", 2, M::Clutch, S::Gear, u"ADET", 900, 3500},
        {u"DEBRİYAJ MERKEZİ ÜST", 2, M::Clutch, S::Gear, u"ADET", 900, 2800},
        {u"VOLANT", 2, M::Clutch, S::Gear, u"ADET", 9000, 25000},
        {u"ŞANZIMAN TAKOZU", 2, M::Chassis, S::Gear, u"ADET", 600, 2000},
        {u"AMORTİSÖR ÖN", 3, M::ShockAbsorbers, S::ShockAbsorber, u"ADET", 1800, 6500},
        {u"AMORTİSÖR ARKA", 3, M::ShockAbsorbers, S::ShockAbsorber, u"ADET", 1500, 5500},
        {u"AMORTİSÖR TAKOZU ÖN", 3, M::Chassis, S::Gear, u"ADET", 500, 1600},
        {u"ROTİL", 3, M::Chassis, S::Gear, u"ADET", 350, 1200},
        {u"ROT BAŞI", 3, M::Chassis, S::Gear, u"ADET", 300, 1000},
        {u"ROT MİLİ", 3, M::Chassis, S::Gear, u"ADET", 450, 1400},
        {u"Z ROT", 3, M::Chassis, S::Gear, u"ADET", 300, 900},
        {u"SALINCAK ÖN SAĞ", 3, M::Chassis, S::Gear, u"ADET", 1200, 4500},
        {u"SALINCAK ÖN SOL", 3, M::Chassis, S::Gear, u"ADET", 1200, 4500},
        {u"AKS KÖRÜĞÜ", 3, M::Chassis, S::Gear, u"TAKIM", 150, 600},
        {u"TEKER RULMANI ÖN", 3, M::Bearings, S::Gear, u"ADET", 700, 2500},
        {u"TEKER RULMANI ARKA", 3, M::Bearings, S::Gear, u"ADET", 650, 2300},
        {u"DİREKSİYON KUTUSU", 3, M::Steering, S::Gear, u"ADET", 9000, 30000},
        {u"HİDROLİK DİREKSİYON POMPASI", 3, M::Steering, S::Gear, u"ADET", 5000, 14000},
        {u"TRİGER SETİ", 4, M::Belts, S::BeltKit, u"SET", 2500, 9000},
        {u"TRİGER SETİ + DEVİRDAİM", 4, M::Belts, S::BeltKit, u"SET", 4000, 13000},
        {u"V KAYIŞI", 4, M::Belts, S::BeltKit, u"ADET", 250, 900},
        {u"SİLİNDİR KAPAK CONTASI", 4, M::Gaskets, S::Gear, u"ADET", 800, 3500},
        {u"KARTER CONTASI", 4, M::Gaskets, S::Gear, u"ADET", 150, 600},
        {u"EKSANTRİK KEÇESİ", 4, M::Gaskets, S::Gear, u"ADET", 100, 400},
        {u"MOTOR TAKOZU SAĞ", 4, M::Chassis, S::Gear, u"ADET", 700, 2500},
        {u"TURBO ŞARJ", 4, M::Turbochargers, S::Gear, u"ADET", 15000, 45000},
        {u"ENJEKTÖR", 4, M::Injection, S::SparkPlug, u"ADET", 5000, 15000},
        {u"EGR VALFİ", 4, M::EngineParts, S::Gear, u"ADET", 4000, 12000},
        {u"BUJİ TAKIMI (4'LÜ)", 5, M::Ignition, S::SparkPlug, u"TAKIM", 500, 1800},
        {u"KIZDIRMA BUJİSİ", 5, M::Ignition, S::SparkPlug, u"ADET", 250, 900},
        {u"ATEŞLEME BOBİNİ", 5, M::Ignition, S::SparkPlug, u"ADET", 1200, 4000},
        {u"MARŞ MOTORU", 5, M::Rotating, S::Gear, u"ADET", 6000, 18000},
        {u"ŞARJ DİNAMOSU", 5, M::Rotating, S::Gear, u"ADET", 7000, 20000},
        {u"OKSİJEN SENSÖRÜ", 5, M::Sensors, S::SparkPlug, u"ADET", 1500, 5000},
        {u"SİLECEK SÜPÜRGESİ TAKIMI", 5, M::Wipers, S::Gear, u"TAKIM", 250, 900},
        {u"DEVİRDAİM POMPASI", 6, M::WaterPumps, S::Gear, u"ADET", 1500, 5000},
        {u"TERMOSTAT", 6, M::EngineParts, S::Gear, u"ADET", 400, 1500},
        {u"RADYATÖR", 6, M::Radiators, S::Gear, u"ADET", 3000, 9000},
        {u"RADYATÖR HORTUMU ÜST", 6, M::EngineParts, S::Gear, u"ADET", 200, 700},
        {u"FAN MOTORU", 6, M::Radiators, S::Gear, u"ADET", 2500, 7000},
        {u"KLİMA KOMPRESÖRÜ", 6, M::Radiators, S::Gear, u"ADET", 12000, 30000},
        {u"FAR SAĞ", 7, M::Lighting, S::Lamp, u"ADET", 3500, 15000},
        {u"FAR SOL", 7, M::Lighting, S::Lamp, u"ADET", 3500, 15000},
        {u"STOP LAMBASI SAĞ", 7, M::Lighting, S::Lamp, u"ADET", 1500, 5000},
        {u"STOP LAMBASI SOL", 7, M::Lighting, S::Lamp, u"ADET", 1500, 5000},
        {u"SİS FARI SAĞ", 7, M::Lighting, S::Lamp, u"ADET", 900, 3000},
        {u"ÖN TAMPON", 8, M::Body, S::Gear, u"ADET", 2500, 9000},
        {u"DIŞ AYNA SAĞ ELEKTRİKLİ", 8, M::Body, S::Lamp, u"ADET", 1800, 6000},
        {u"DIŞ AYNA SOL ELEKTRİKLİ", 8, M::Body, S::Lamp, u"ADET", 1800, 6000},
        {u"KAPI DIŞ AÇMA KOLU", 8, M::Body, S::Gear, u"ADET", 250, 900},
        {u"ÇAMURLUK ÖN SOL", 8, M::Body, S::Gear, u"ADET", 2000, 6000},
        {u"MOTOR KAPUTU", 8, M::Body, S::Gear, u"ADET", 5000, 14000},
        {u"EGZOZ ARKA SUSTURUCU", 9, M::Exhaust, S::Gear, u"ADET", 1500, 5000},
        {u"KATALİTİK KONVERTÖR", 9, M::Exhaust, S::Gear, u"ADET", 8000, 25000},
        {u"EGZOZ MANİFOLD CONTASI", 9, M::Gaskets, S::Gear, u"ADET", 150, 500},
    };
    return list;
}

// The models of every brand, flattened, so that products cycle through all
// of them.
struct ModelRef {
    int brand;
    int model;
};
// Lists brand and model index pairs, brand by brand in table order. There are 85 pairs, so product
// i gets pair i % 85: product 0 and product 85 are both FIAT DOBLO, and it takes at least 85
// products to cover every model.
QList<ModelRef> allModels()
{
    QList<ModelRef> refs;
    for (int b = 0; b < brands().size(); ++b) {
        for (int m = 0; m < brands()[b].models.size(); ++m)
            refs.append({b, m});
    }
    return refs;
}

QString yearRange(Random &random, int firstYear, int thisYear)
{
    // The start year is the model's first year plus a random offset, capped at thisYear - 1 so
    // that a range never starts in the current year.
    const int from = std::min(thisYear - 1, firstYear + random.between(0, 10));
    // A random span of 4 to 8 years follows the start.
    const int to = from + random.between(4, 8);
    // A range that reaches the current year is written open-ended. For EGEA (2015), an offset of 3
    // and a span of 5 give "2018-2023", or "2018-" if thisYear is 2023 or earlier.
    return to >= thisYear ? QStringLiteral("%1-").arg(from)
                          : QStringLiteral("%1-%2").arg(from).arg(to);
}

// Groups that are written when the first product needs them, so that every
// brand and model in GRUP has products.
class LazyGroups {
public:
    // The context is held by reference and must outlive this object. tip is the group type passed
    // to every addGroup call.
    LazyGroups(Context &context, int tip)
        : m_context(context)
        , m_tip(tip)
    {}
    // Returns the cached id for a name, or adds the group on first use and caches its id. Groups
    // are keyed by name alone, so two brands with a model of the same name would share one model
    // group. This is why model names must be unique over all brands.
    int id(const QString &name)
    {
        auto found = m_ids.constFind(name);
        if (found != m_ids.cend())
            return *found;
        const int id = m_context.addGroup(m_tip, QString(), name);
        m_ids.insert(name, id);
        return id;
    }

private:
    Context &m_context;
    int m_tip;
    // Maps a group name to the id that addGroup returned for it.
    QHash<QString, int> m_ids;
};

struct StockState {
    // Quantity in stock, written to MEVCUT.
    double onHand;
    // Quantity on order from the supplier, written to BEKLEYEN_SIPARIS.
    double incoming;
};

// Quantities that give the catalogue's mix of stock states: plenty, a few
// left, none but ordered from the supplier, none.
StockState stockState(Random &random)
{
    // A single draw chooses the state, read as cumulative thresholds.
    const double r = random.unit();
    // 55 %: plenty in stock, 6 to 250.
    if (r < 0.55)
        return {double(random.between(6, 250)), 0};
    // 15 %: a few left, 1 to 5.
    if (r < 0.70)
        return {double(random.between(1, 5)), 0};
    // 12 %: none in stock, but 5 to 60 on order.
    if (r < 0.82)
        return {0, double(random.between(5, 60))};
    // The remaining 18 %: none in stock and none on order.
    return {0, 0};
}

// Returns a VAT rate in percent. seedCatalogue maps it to a VAT id through c.vatIdByRate, so each
// of 20, 10 and 0 needs an entry there.
int vatRate(Random &random)
{
    const double r = random.unit();
    // 94 % get 20, 4 % get 10 and the remaining 2 % get 0.
    return r < 0.94 ? 20 : r < 0.98 ? 10 : 0;
}

int currencyOf(Random &random)
{
    const double r = random.unit();
    // 50 % TL, 30 % EUR and 20 % USD.
    return r < 0.5 ? keys::kCurrencyTl : r < 0.8 ? keys::kCurrencyEur : keys::kCurrencyUsd;
}

} // namespace

void seedCatalogue(Context &c, const SeedOptions &options)
{
    // Holds the product group ids, in the same order as productGroups(), so that PartType::group
    // can index it directly.
    QList<int> productGroupIds;
    for (const ProductGroup &group : productGroups())
        productGroupIds.append(
            c.addGroup(grup::kProductGroup, QString(), QString::fromUtf16(group.name)));
    // Brand and model groups are added only when a product first refers to them, so no group is
    // left without products.
    LazyGroups brandGroups(c, grup::kVehicleBrand);
    LazyGroups modelGroups(c, grup::kVehicleModel);

    // Both OZELGRUP1 and OZELGRUP8 receive the discount group id. OZELALAN6, the second OEM code,
    // is NULL when the product has none.
    Statement product(c.db, "INSERT INTO STOK (KOD, ADI, OZELALAN1, OZELALAN2, OZELALAN6, "
                            "OZELGRUP1, OZELGRUP2, OZELGRUP4, OZELGRUP5, OZELGRUP8, KDVID) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // One price row per call. The fixed TIP, KDVDAHIL and DEFFIYAT values are the same for every
    // row, and only the price list, amount and currency change.
    Statement price(c.db, "INSERT INTO STK_FIYAT (STOKID, TIP, ADIID, FIYAT, DOVIZID, KDVDAHIL, "
                          "DEFFIYAT) VALUES (?, 'S', ?, ?, ?, 0, 1)");
    // YIL and AY are always 0. The entry and exit quantities are chosen so that entries minus
    // exits equal MEVCUT.
    Statement stock(c.db,
                    "INSERT INTO STK_AYLIK (KARTID, DEPOID, YIL, AY, GIRIS_MIKTAR, "
                    "CIKIS_MIKTAR, MEVCUT, BEKLEYEN_SIPARIS) VALUES (?, ?, 0, 0, ?, ?, ?, ?)");
    // Each product gets a single unit row at position 0 with factor 1.
    Statement unit(c.db, "INSERT INTO STK_BIRIM (STOKID, SIRANO, BIRIMID, KATSAYI) "
                         "VALUES (?, 0, ?, 1)");
    // The picture row is keyed by the product id, with the code plus ".jpg" as its name.
    Statement picture(c.db, "INSERT INTO USER_PROGRAM (RECORDID, PARAMETRE, PROGRAM_ADI, RESIM) "
                            "VALUES (?, 1, ?, ?)");

    const QList<ModelRef> models = allModels();
    const int thisYear = c.today.year();
    c.products.reserve(options.products);
    for (int i = 0; i < options.products; ++i) {
        // models is never empty because the brand table is static and filled, so the modulo is
        // always defined.
        const ModelRef ref = models[i % models.size()];
        const Brand &brand = brands()[ref.brand];
        const Model &model = brand.models[ref.model];
        // Every later value depends on the order of the draws from c.random, so adding, removing
        // or reordering a draw changes every product after it.
        const PartType &part = c.random.pick(partTypes());
        const Maker &maker = c.random.pick(makers(part.makers));
        const QString brandName = QString::fromUtf16(brand.name);
        const QString modelName = QString::fromUtf16(model.name);

        const QString oem = c.random.fill(QStringView(brand.oemPattern));
        // 60 % of products get a second OEM code. The others pass NULL for it to the insert.
        const QString secondOem =
            c.random.chance(0.6) ? c.random.fill(QStringView(brand.oemPattern)) : QString();
        // The first character of the pattern tells whether it is empty. An empty pattern makes the
        // maker code equal to the OEM code.
        const QString makerCode =
            *maker.codePattern ? c.random.fill(QStringView(maker.codePattern)) : oem;
        // The number 100001 + i is unique per product even when makers share a prefix. The first
        // product with a TRW maker gets "TRW-100001".
        const QString code = QString::fromUtf16(maker.prefix) + u'-' + QString::number(100001 + i);
        const QString engine = QString::fromUtf16(c.random.pick(brand.engines));
        const QString years = yearRange(c.random, model.firstYear, thisYear);
        // The name reads like "FREN BALATASI ÖN DOBLO 1.3 MJTD 2005-2011 TRW": part, model,
        // engine, years and maker.
        const QString name = QString::fromUtf16(part.name) + u' ' + modelName + u' ' + engine + u' '
                             + years + u' ' + QString::fromUtf16(maker.name);

        // Maps the part's product group to one of the A to D discount groups. This assumes
        // c.stockDiscountGroupIds has at least four entries.
        const int discountGroupId =
            c.stockDiscountGroupIds[productGroups()[part.group].discountGroup];
        const int vat = vatRate(c.random);
        // The value returned by run is used as the product id in every other row written for this
        // product, and in c.products.
        const qint64 id = product.run(
            code, name, oem, makerCode, secondOem.isEmpty() ? QVariant() : QVariant(secondOem),
            discountGroupId, productGroupIds[part.group], brandGroups.id(brandName),
            modelGroups.id(modelName), discountGroupId, c.vatIdByRate.value(vat));

        const int currency = currencyOf(c.random);
        // The price is drawn in TL between the part's bounds and then scaled by the brand factor.
        const double priceTl =
            c.random.between(double(part.minPrice), double(part.maxPrice)) * brand.priceFactor;
        // Converts TL to the chosen currency at today's rate and rounds to 2 decimals. A 1000 TL
        // price at a rate of 35 becomes 28.57.
        const double listPrice = roundTo(priceTl / c.rate(currency, c.today), 2);
        price.run(id, c.priceListId, listPrice, currency);
        // One product in 25 is in the campaign, 10 to 18 % below its list price.
        if (i % 25 == 7)
            price.run(id, c.campaignPriceListId,
                      roundTo(listPrice * c.random.between(0.82, 0.90), 2), currency);

        const StockState state = stockState(c.random);
        // The units sold feed only the entry and exit quantities, so the stock on hand stays as
        // stockState chose it.
        const double sold = c.random.between(0, 400);
        // Entries are onHand + sold and exits are sold, so 24 on hand and 16 sold are written as
        // 40 in, 16 out and 24 current.
        stock.run(id, keys::kAllDepots, state.onHand + sold, double(sold), state.onHand,
                  state.incoming);

        const int unitId = c.units.value(QString::fromUtf16(part.unit));
        unit.run(id, unitId);

        // Only the first picturedProducts products can get a picture, and of those every fourth
        // one is skipped. With 8, products 0, 1, 2, 4, 5 and 6 get pictures.
        if (i < options.picturedProducts && i % 4 != 3) {
            picture.run(id, QString(code + u".jpg"),
                        pictures::product(part.shape, code, QString::fromUtf16(maker.name), name));
            c.picturedProductIds.append(id);
        }
        // Records what the rest of the seed needs about the product: its id, currency, list price,
        // VAT rate, discount group and unit.
        c.products.append({id, currency, listPrice, double(vat), discountGroupId, unitId});
    }

    // A local maker's lamp whose codes hold Turkish letters: the dealer finds
    // it by them or by their Latin look-alikes, in either case ("işç-100",
    // "ISC100"). Written after the generated parts and left out of the
    // products that orders and invoices are made of, so that the rest of the
    // seed stays as it was.
    const int lighting = 7;
    // Index 7 is AYDINLATMA, so the lamp falls into discount group D.
    const int discountGroupId = c.stockDiscountGroupIds[productGroups()[lighting].discountGroup];
    // The brand and model groups are NULL because the lamp fits no vehicle. There are no draws
    // from c.random here, so the generated products do not depend on this row.
    const qint64 id = product.run(u"İŞÇ-100", u"İŞ LAMBASI ŞARJLI LED ÇAĞDAŞ", u"ÜÖ-4410.İ6",
                                  u"ÇĞD 100", Null{}, discountGroupId, productGroupIds[lighting],
                                  Null{}, Null{}, discountGroupId, c.vatIdByRate.value(20));
    // A fixed list price of 450 TL, with no campaign price.
    price.run(id, c.priceListId, 450.0, keys::kCurrencyTl);
    // 40 in and 16 out, which leaves 24 on hand and none on order.
    stock.run(id, keys::kAllDepots, 40.0, 16.0, 24.0, 0.0);
    unit.run(id, c.units.value(QStringLiteral("ADET")));
}

} // namespace b2b::demo::seed
