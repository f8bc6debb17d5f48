/*
 * Builds a complete sample client for an invented store: a chart of accounts, ten closed months,
 * an open November, statement lines and profit centres. Fixed tables and integer formulas feed
 * month_activity, november and marine_november, which return transaction lines; write_demo_client
 * rolls the closed months forward into balances, derives the statement amounts from the same lines
 * and hands it all to ClientWriter. Nothing is random or read from a clock, so each run gives the
 * same figures. In the transaction lines debits are positive and credits negative, and the
 * statements agree only while each entry nets to zero.
 */
#include "cli/demo_client.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "data/client_writer.h"
#include "core/host_text.h"

namespace qlrpt {

namespace {

// The demo's money is worked out as a count of hundredths, so that every
// entry balances exactly; the files store it as the host does.
using Hundredths = int64_t;

// The specs take amounts as double, so this is the one way out of exact arithmetic: 4231560
// becomes 42315.60. Add up in Hundredths first and convert last; code that reads an amount back
// has to round, as write_demo_client does with llround.
double money(Hundredths c) { return static_cast<double>(c) / 100; }

// A row of the chart. The order of the rows matters as well as their content: accounts are handed
// to the writer in this order and ledger_order sorts the year-to-date detail by it, so a new
// account belongs at its place in the sequence, not at the end.
struct DemoAccount {
  const char* number;
  const char* description;
  const char* kind;  // "H" heading, "R" posting account
  const char* tax_code;
  Hundredths opening;     // balance on January 1, debit positive
  const char* ytd_flag = "";
};

// Retained earnings takes whatever makes the opening balances net to zero.
constexpr const char* kRetainedEarnings = "3100";

// Tax codes: form 1120 with its cost of goods sold on form 1125-A and its
// depreciation on form 4562, and schedule L, whose lines are grouped by
// letter: A assets, B liabilities, C equity.
const DemoAccount kChart[] = {
    {"1000", "ASSETS", "H", "", 0},
    {"1010", "Cash - operating account", "R", "L    A01", 4231560, "Y"},
    {"1020", "Cash - payroll account", "R", "L    A01", 500000, "Y"},
    {"1030", "Petty cash", "R", "L    A01", 25000},
    {"1040", "Cash register float", "R", "L    A01", 40000},
    {"1050", "Cash - marine till", "R", "L    A01", 0},
    {"1100", "Accounts receivable", "R", "L    A02", 1894025, "Y"},
    {"1150", "Allowance for doubtful accts", "R", "L    A02", -95000},
    {"1200", "Inventory - hardware", "R", "L    A03", 3620000},
    {"1210", "Inventory - garden", "R", "L    A03", 1485000},
    {"1220", "Inventory - paint", "R", "L    A03", 943000},
    {"1230", "Inventory - lumber", "R", "L    A03", 2170000},
    {"1250", "Inventory - marine", "R", "L    A03", 0},
    {"1300", "Prepaid insurance", "R", "L    A06", 240000},
    {"1400", "Security deposits", "R", "L    A14", 350000},
    {"1500", "Store fixtures", "R", "L    A10", 4800000},
    {"1510", "Accum. depreciation - fixtures", "R", "L    A10", -1920000},
    {"1600", "Delivery vehicle", "R", "L    A10", 3200000},
    {"1610", "Accum. depreciation - vehicle", "R", "L    A10", -1280000},
    {"2000", "LIABILITIES", "H", "", 0},
    {"2010", "Accounts payable", "R", "L    B16", -1562040},
    {"2100", "Sales tax payable", "R", "L    B18", -318055},
    {"2200", "Payroll taxes payable", "R", "L    B18", -214000},
    {"2300", "Accrued expenses", "R", "L    B18", -125000},
    {"2400", "Customer deposits", "R", "L    B18", -80000},
    {"2500", "Bank loan", "R", "L    B19", -4000000},
    {"2600", "Loan - marine fit-out", "R", "L    B19", 0},
    {"3000", "OWNER'S EQUITY", "H", "", 0},
    {"3010", "Capital stock", "R", "L    C22", -5000000},
    {"3100", "Retained earnings", "R", "L    C25", 0},
    {"3200", "Owner's drawings", "R", "L    C26", 0},
    {"4000", "SALES", "H", "", 0},
    {"DEPT01", "STORE DEPARTMENTS", "H", "", 0},
    {"4010", "Sales - hardware", "R", "1120  1A", 0, "Y"},
    {"4020", "Sales - garden", "R", "1120  1A", 0, "Y"},
    {"4030", "Sales - paint", "R", "1120  1A", 0, "Y"},
    {"4040", "Sales - lumber", "R", "1120  1A", 0, "Y"},
    {"4090", "Sales returns and allowances", "R", "1120  1B", 0},
    {"4100", "MARINE CHANDLERY SALES", "H", "", 0},
    {"4110", "Sales - rope and rigging", "R", "1120  1A", 0},
    {"4120", "Sales - anchoring and mooring", "R", "1120  1A", 0},
    {"4130", "Sales - deck hardware", "R", "1120  1A", 0},
    {"4140", "Sales - marine paint", "R", "1120  1A", 0},
    {"4150", "Sales - boat care", "R", "1120  1A", 0},
    {"4160", "Sales - electronics", "R", "1120  1A", 0},
    {"4170", "Sales - marine electrical", "R", "1120  1A", 0},
    {"4180", "Sales - plumbing and pumps", "R", "1120  1A", 0},
    {"4190", "Sales - engine parts and oils", "R", "1120  1A", 0},
    {"4200", "Sales - outboard service", "R", "1120  1A", 0},
    {"4210", "Sales - safety equipment", "R", "1120  1A", 0},
    {"4220", "Sales - life jackets", "R", "1120  1A", 0},
    {"4230", "Sales - clothing and footwear", "R", "1120  1A", 0},
    {"4240", "Sales - charts and books", "R", "1120  1A", 0},
    {"4250", "Sales - fishing tackle", "R", "1120  1A", 0},
    {"4260", "Sales - dinghies and kayaks", "R", "1120  1A", 0},
    {"4270", "Sales - rental moorings", "R", "1120  1A", 0},
    {"4500", "Interest income", "R", "1120   5", 0},
    {"5000", "COST OF SALES", "H", "", 0},
    {"5010", "Cost of sales - hardware", "R", "1125A  2", 0},
    {"5020", "Cost of sales - garden", "R", "1125A  2", 0},
    {"5030", "Cost of sales - paint", "R", "1125A  2", 0},
    {"5040", "Cost of sales - lumber", "R", "1125A  2", 0},
    {"5090", "Freight in", "R", "1125A  5", 0},
    {"5100", "MARINE COST OF SALES", "H", "", 0},
    {"5110", "Cost - rope and rigging", "R", "1125A  2", 0},
    {"5120", "Cost - anchoring and mooring", "R", "1125A  2", 0},
    {"5130", "Cost - deck hardware", "R", "1125A  2", 0},
    {"5140", "Cost - marine paint", "R", "1125A  2", 0},
    {"5150", "Cost - boat care", "R", "1125A  2", 0},
    {"5160", "Cost - electronics", "R", "1125A  2", 0},
    {"5170", "Cost - marine electrical", "R", "1125A  2", 0},
    {"5180", "Cost - plumbing and pumps", "R", "1125A  2", 0},
    {"5190", "Cost - engine parts and oils", "R", "1125A  2", 0},
    {"5200", "Cost - outboard service parts", "R", "1125A  2", 0},
    {"5205", "Outboard technician wages", "R", "1125A  3", 0},
    {"5210", "Cost - safety equipment", "R", "1125A  2", 0},
    {"5220", "Cost - life jackets", "R", "1125A  2", 0},
    {"5230", "Cost - clothing and footwear", "R", "1125A  2", 0},
    {"5240", "Cost - charts and books", "R", "1125A  2", 0},
    {"5250", "Cost - fishing tackle", "R", "1125A  2", 0},
    {"5260", "Cost - dinghies and kayaks", "R", "1125A  2", 0},
    {"5290", "Freight in - marine", "R", "1125A  5", 0},
    {"6000", "OPERATING EXPENSES", "H", "", 0},
    {"6010", "Wages", "R", "1120  13", 0},
    {"6020", "Payroll taxes", "R", "1120  17", 0},
    {"6100", "Rent", "R", "1120  16", 0},
    {"6110", "Utilities", "R", "1120  26", 0},
    {"6120", "Telephone", "R", "1120  26", 0},
    {"6200", "Insurance", "R", "1120  26", 0},
    {"6300", "Repairs and maintenance", "R", "1120  14", 0},
    {"6310", "Vehicle expense", "R", "1120  26", 0},
    {"6320", "***DELETED***", "R", "1120  26", 0},
    {"6400", "Advertising", "R", "1120  22", 0},
    {"6410", "Office supplies", "R", "1120  26", 0},
    {"6500", "Bank charges", "R", "1120  26", 0},
    {"6510", "Credit card fees", "R", "1120  26", 0},
    {"6600", "Professional fees", "R", "1120  26", 0},
    {"6700", "Depreciation", "R", "4562  22", 0},
    {"6800", "Bad debts", "R", "1120  15", 0},
    {"6900", "Miscellaneous expense", "R", "1120  26", 0},
    {"7000", "OTHER EXPENSES", "H", "", 0},
    {"7010", "Interest expense", "R", "1120  18", 0},
    {"7100", "Income taxes", "R", "", 0},
};

// The amount defaults to zero so that a memo line can be written with its account and text alone
// and leave the balance of its entry untouched.
struct Line {
  std::string account;  // "*" memo
  std::string expl;
  Hundredths amount = 0;
};

using Entries = std::vector<TransactionSpec>;

// Turns one journal entry into transaction lines appended to out, all with the same journal, date
// and reference. The balance is not checked here: the caller has to pass lines that sum to zero,
// since a stray hundredth would carry through to the balances and the statement totals.
void entry(Entries& out, const std::string& jcode, const std::string& date, const std::string& ref,
           const std::vector<Line>& lines) {
  for (const Line& l : lines)
    out.push_back({.jcode = jcode, .date = date, .ref = ref, .expl = l.expl, .account = l.account, .amount = money(l.amount)});
}

// Both helpers multiply before they divide, and the integer division drops the fraction:
// percent(218550, 7) is 1529850 / 100 = 15298, not 15298.5. A rounded share must therefore be
// worked out once and the same value used on both sides of an entry; working it out from a sum on
// one side and from its parts on the other can differ by a few hundredths.
Hundredths percent(Hundredths c, int pct) { return c * pct / 100; }
Hundredths permille(Hundredths c, int pm) { return c * pm / 1000; }

// February has 28 days because the demo's year is 2026.
constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
const char* const kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The month-end summary entries of closed month m (1 to 10): sales, cash,
// purchases, payroll, expenses and adjustments, each entry balanced.
Entries month_activity(int m) {
  // Dates are six digits, month, day and year, so February closes on 022826.
  const std::string date = two_digits(m) + two_digits(kMonthDays[m - 1]) + "26";
  const std::string mon = kMonthNames[m - 1];
  // Makes the months differ without a random source. For m = 1, 37 % 11 is 4, so f is 100 + (4 -
  // 5) * 2 = 98; for m = 8, 296 % 11 is 10 and f is 110. As 37 and 11 share no factor, the ten
  // closed months get ten different values.
  const int f = 100 + ((m * 37) % 11 - 5) * 2;  // 90 to 110 percent
  static constexpr int kGardenSeason[12] = {40, 50, 90, 140, 170, 160, 130, 110, 90, 70, 50, 40};
  // The 1000 is there to keep leading zeros: in January the first number is 1000 + 20 + 1 = 1021,
  // and dropping the first digit leaves 021. A month has room for twenty entries before its
  // numbers run into the next month's; June, the fullest, uses fifteen.
  int n = 0;
  // Entry numbers JE021, JE022, ... rise through the year, twenty a month.
  auto ref = [&] { return "JE" + std::to_string(1000 + m * 20 + ++n).substr(1); };

  // Garden sales are scaled twice, by season and then by the month's factor: January gives 1600000
  // * 40% = 640000, then 98% of that, 627200. The other departments follow the factor alone.
  const Hundredths hw = percent(3800000, f), garden = percent(percent(1600000, kGardenSeason[m - 1]), f);
  const Hundredths paint = percent(900000, f), lumber = percent(2100000, f);
  const Hundredths sales = hw + garden + paint + lumber;
  const Hundredths tax = percent(sales, 7);
  const Hundredths returns = permille(hw, 12);
  // Customers pay 98% of what they were billed, less returns, so receivables grow a little each
  // month. In January 7291200 of sales plus 510384 tax less 44688 returns is 7756896, of which
  // 7601758 is collected and 155138 stays open.
  const Hundredths collected = percent(sales + tax - returns, 98);
  const Hundredths interest_income = percent(1520, f);
  // Cost is 62% of sales, rounded department by department. The same four values are debited to
  // inventory as purchases and credited again as cost of sales below, so the inventory accounts
  // end a closed month where they began it.
  const Hundredths c_hw = percent(hw, 62), c_garden = percent(garden, 62), c_paint = percent(paint, 62),
              c_lumber = percent(lumber, 62);
  const Hundredths freight = permille(c_hw + c_garden + c_paint + c_lumber, 15);
  // Summed from the rounded parts rather than taken as a percentage of the total, so that the
  // credit to payables matches the debits to the hundredth.
  const Hundredths purchases = c_hw + c_garden + c_paint + c_lumber + freight;
  const Hundredths wages = percent(1450000, f), payroll_tax = percent(wages, 8);
  const Hundredths utilities = percent(90000, f), repairs = percent(45000, f), vehicle = percent(62000, f);
  const Hundredths advertising = percent(120000, f), supplies = percent(26000, f), misc = percent(12000, f);
  const Hundredths card_fees = permille(sales, 18);
  // The cash credit for the long expense entry below. The bare numbers repeat that entry's fixed
  // lines: rent 420000, telephone 31000, bank charges 4500, accounting 75000, loan interest 20000
  // and loan principal 80000. Change an amount there and it has to change here too, or the entry
  // no longer balances.
  const Hundredths expenses = 420000 + utilities + 31000 + repairs + vehicle + advertising + supplies + 4500 + card_fees +
                         75000 + misc + 20000 + 80000;

  Entries out;
  entry(out, "SJ", date, ref(),
        {{"*", "Month-end sales summary"},
         {"1100", "Sales " + mon, sales + tax},
         {"4010", "Hardware sales " + mon, -hw},
         {"4020", "Garden sales " + mon, -garden},
         {"4030", "Paint sales " + mon, -paint},
         {"4040", "Lumber sales " + mon, -lumber},
         {"2100", "Sales tax " + mon, -tax}});
  entry(out, "SJ", date, ref(), {{"4090", "Returns " + mon, returns}, {"1100", "Returns " + mon, -returns}});
  entry(out, "CR", date, ref(), {{"1010", "Collections " + mon, collected}, {"1100", "Collections " + mon, -collected}});
  entry(out, "CR", date, ref(),
        {{"1010", "Interest " + mon, interest_income}, {"4500", "Interest " + mon, -interest_income}});
  entry(out, "PJ", date, ref(),
        {{"1200", "Purchases " + mon, c_hw},
         {"1210", "Purchases " + mon, c_garden},
         {"1220", "Purchases " + mon, c_paint},
         {"1230", "Purchases " + mon, c_lumber},
         {"5090", "Freight " + mon, freight},
         {"2010", "Purchases " + mon, -purchases}});
  // Purchases and sales tax are paid in full in the month they arise, which leaves 2010 and 2100
  // at their January 1 balances through all ten closed months.
  entry(out, "CD", date, ref(), {{"2010", "Vendor payments " + mon, purchases}, {"1010", "Vendor payments " + mon, -purchases}});
  entry(out, "CD", date, ref(), {{"2100", "Sales tax paid " + mon, tax}, {"1010", "Sales tax paid " + mon, -tax}});
  entry(out, "CD", date, ref(),
        {{"6010", "Payroll " + mon, wages},
         {"6020", "Payroll taxes " + mon, payroll_tax},
         {"1010", "Payroll " + mon, -(wages + payroll_tax)}});
  entry(out, "CD", date, ref(),
        {{"6100", "Rent " + mon, 420000},
         {"6110", "Utilities " + mon, utilities},
         {"6120", "Telephone " + mon, 31000},
         {"6300", "Repairs " + mon, repairs},
         {"6310", "Vehicle " + mon, vehicle},
         {"6400", "Advertising " + mon, advertising},
         {"6410", "Office supplies " + mon, supplies},
         {"6500", "Bank charges " + mon, 4500},
         {"6510", "Card fees " + mon, card_fees},
         {"6600", "Accounting " + mon, 75000},
         {"6900", "Sundries " + mon, misc},
         {"7010", "Loan interest " + mon, 20000},
         {"2500", "Loan principal " + mon, 80000},
         {"1010", "Expenses paid " + mon, -expenses}});
  entry(out, "CD", date, ref(), {{"3200", "Owner's drawings " + mon, 250000}, {"1010", "Owner's drawings " + mon, -250000}});
  // The premium is paid once, in January, and 20000 of it expires each month further down. With
  // the opening balance of 240000, prepaid insurance stands at 240000 + 240000 - 10 * 20000 =
  // 280000 when November opens.
  if (m == 1)
    entry(out, "CD", date, ref(), {{"1300", "Insurance premium 2026", 240000}, {"1010", "Insurance premium 2026", -240000}});
  // Falls in March, June and September, where m / 3 gives the quarter, 1 to 3. The optional
  // entries take a reference number only when they are made, so the numbers of a month have no
  // gaps.
  if (m % 3 == 0)
    entry(out, "CD", date, ref(), {{"7100", "Estimated tax Q" + std::to_string(m / 3), 300000}, {"1010", "Estimated tax", -300000}});
  entry(out, "GJ", date, ref(),
        {{"5010", "Cost of sales " + mon, c_hw},
         {"5020", "Cost of sales " + mon, c_garden},
         {"5030", "Cost of sales " + mon, c_paint},
         {"5040", "Cost of sales " + mon, c_lumber},
         {"1200", "Cost of sales " + mon, -c_hw},
         {"1210", "Cost of sales " + mon, -c_garden},
         {"1220", "Cost of sales " + mon, -c_paint},
         {"1230", "Cost of sales " + mon, -c_lumber}});
  entry(out, "GJ", date, ref(), {{"6200", "Insurance expired " + mon, 20000}, {"1300", "Insurance expired " + mon, -20000}});
  // 93333 is the sum of the two credits, 40000 and 53333. The accumulated depreciation accounts
  // 1510 and 1610 hold credit balances, so these postings make them larger, not smaller.
  entry(out, "GJ", date, ref(),
        {{"6700", "Depreciation " + mon, 93333},
         {"1510", "Depreciation fixtures", -40000},
         {"1610", "Depreciation vehicle", -53333}});
  if (m == 6)
    entry(out, "GJ", date, ref(),
          {{"*", "Harlow Decorating closed"}, {"6800", "Bad debt provision", 35000}, {"1150", "Bad debt provision", -35000}});
  return out;
}

// November 2026, the open period, entered journal by journal.
Entries november() {
  Entries out;
  // One invoice, its net sales split by department. The four amounts are positive here and change
  // sign when they become credits; zero means the department had no part in the sale.
  struct Sale { const char* ref; const char* date; const char* customer; Hundredths hw, garden, paint, lumber; };
  const Sale sales[] = {
      {"S4101", "110326", "Bayview Builders", 124000, 0, 0, 386000},
      {"S4102", "110426", "Marsh Lane Nursery", 0, 218550, 0, 0},
      {"S4103", "110626", "J. Okafor", 18995, 0, 7420, 0},
      {"S4104", "111026", "Harlow Painting", 0, 0, 164000, 0},
      {"S4105", "111326", "Bayview Builders", 87310, 0, 0, 512075},
      {"S4106", "111826", "Town of Westport", 45000, 96000, 0, 0},
      {"S4107", "112326", "Kestrel Homes", 210040, 0, 38000, 274500},
      {"S4108", "112726", "Marsh Lane Nursery", 0, 74025, 0, 0},
  };
  // Collects November's sales by department for the cost of sales entry at the end. The index 0 to
  // 3 stands for hardware, garden, paint and lumber, and the arrays parts, inventory and cost
  // below have to keep that same order.
  Hundredths by_dept[4] = {0, 0, 0, 0};
  for (const Sale& s : sales) {
    const Hundredths total = s.hw + s.garden + s.paint + s.lumber;
    // Worked out once per invoice and used in both the receivable and the tax line, so the
    // rounding cannot unbalance it. S4101 has 510000 net and 35700 tax, which makes 545700, the
    // amount that receipt R7732 pays. S4102 has 218550 and a tax cut to 15298, which makes 233848
    // on both sides.
    const Hundredths tax = percent(total, 7);
    std::vector<Line> lines = {{"1100", s.customer, total + tax}};
    const std::pair<const char*, Hundredths> parts[] = {{"4010", s.hw}, {"4020", s.garden}, {"4030", s.paint}, {"4040", s.lumber}};
    // Departments with no sale are left out, so that no zero postings appear in the ledger: S4102
    // becomes three lines, receivable, garden and tax.
    for (std::size_t i = 0; i < 4; ++i)
      if (parts[i].second != 0) {
        lines.push_back({parts[i].first, s.customer, -parts[i].second});
        by_dept[i] += parts[i].second;
      }
    lines.push_back({"2100", "Sales tax", -tax});
    entry(out, "SJ", s.date, s.ref, lines);
  }
  entry(out, "SJ", "112026", "C1120", {{"4090", "Return - damaged ladder", 14900}, {"1100", "J. Okafor credit note", -14900}});

  struct Receipt { const char* ref; const char* date; const char* customer; Hundredths amount; };
  const Receipt receipts[] = {
      {"R7731", "110226", "Kestrel Homes", 642210},
      {"R7732", "110526", "Bayview Builders", 545700},
      {"R7733", "110926", "Marsh Lane Nursery", 233849},
      {"R7734", "111626", "Harlow Painting", 175480},
      {"R7735", "112426", "Town of Westport", 150870},
  };
  for (const Receipt& r : receipts)
    entry(out, "CR", r.date, r.ref, {{"1010", r.customer, r.amount}, {"1100", r.customer, -r.amount}});
  // Cash sales for the month go straight to the bank account, past receivables: 1200000 hardware
  // and 600000 paint, with 7% tax of 126000, make 1926000. The net amounts are added to by_dept by
  // hand just after, as they do not pass through the invoice loop; without that their cost would
  // not be booked.
  entry(out, "CR", "113026", "R7736",
        {{"*", "Counter sales, register Z"}, {"1010", "Counter sales Nov", 1926000},
         {"4010", "Counter sales Nov", -1200000}, {"4030", "Counter sales Nov", -600000},
         {"2100", "Sales tax", -126000}});
  by_dept[0] += 1200000;
  by_dept[2] += 600000;

  entry(out, "CD", "110126", "10311", {{"6100", "Rent - Quay Street", 420000}, {"1010", "Westport Properties", -420000}});
  entry(out, "CD", "110526", "10312", {{"2010", "Acme Tool Supply", 812040}, {"1010", "Acme Tool Supply", -812040}});
  entry(out, "CD", "110826", "10313",
        {{"*", "Reissue of voided 10309"}, {"6110", "Westport Electric", 84215}, {"1010", "Westport Electric", -84215}});
  entry(out, "CD", "111026", "10314", {{"2100", "October sales tax", 412390}, {"1010", "State Revenue Dept", -412390}});
  // Payroll is paid in two halves. The taxes are 8% of wages, as in the closed months: 725000 * 8%
  // = 58000, and cash pays the sum, 783000.
  entry(out, "CD", "111526", "10315",
        {{"6010", "Payroll 11/15", 725000}, {"6020", "Payroll taxes 11/15", 58000}, {"1010", "Payroll 11/15", -783000}});
  entry(out, "CD", "111726", "10316", {{"6120", "Coastal Telecom", 31000}, {"1010", "Coastal Telecom", -31000}});
  entry(out, "CD", "111926", "10317", {{"6310", "Fuel and tyres", 48760}, {"1010", "Harbour Motors", -48760}});
  entry(out, "CD", "112026", "10318", {{"2010", "Greenleaf Wholesale", 1035000}, {"1010", "Greenleaf Wholesale", -1035000}});
  entry(out, "CD", "112526", "10319",
        {{"7010", "Loan interest Nov", 19600}, {"2500", "Loan principal Nov", 80000}, {"1010", "First Coastal Bank", -99600}});
  entry(out, "CD", "113026", "10320",
        {{"6010", "Payroll 11/30", 725000}, {"6020", "Payroll taxes 11/30", 58000}, {"1010", "Payroll 11/30", -783000}});
  entry(out, "CD", "113026", "10321", {{"3200", "Owner's drawings Nov", 250000}, {"1010", "Owner's drawings Nov", -250000}});
  entry(out, "CD", "113026", "BC11", {{"6500", "Service charges Nov", 4500}, {"1010", "Service charges Nov", -4500}});

  entry(out, "PJ", "110426", "A2291", {{"1200", "Acme Tool Supply", 915500}, {"5090", "Freight", 13700}, {"2010", "Acme Tool Supply", -929200}});
  entry(out, "PJ", "110926", "G0556", {{"1210", "Greenleaf Wholesale", 388000}, {"2010", "Greenleaf Wholesale", -388000}});
  entry(out, "PJ", "111226", "P1180", {{"1220", "Coastline Paints", 402550}, {"5090", "Freight", 6500}, {"2010", "Coastline Paints", -409050}});
  entry(out, "PJ", "112126", "L3307",
        {{"1230", "North Mill Lumber", 1162000}, {"5090", "Freight", 24000}, {"2010", "North Mill Lumber", -1186000}});

  // Cost and inventory accounts, each in the department order of by_dept.
  const char* const inventory[] = {"1200", "1210", "1220", "1230"};
  const char* const cost[] = {"5010", "5020", "5030", "5040"};
  std::vector<Line> cogs = {{"*", "62% of department sales"}};
  // Two loops put the four debits before the four credits. Both call percent on the same by_dept
  // value, so the pairs cancel exactly: hardware has 485345 invoiced and 1200000 over the counter,
  // and 62% of 1685345 is cut to 1044913 on either side. The return booked as C1120 does not lower
  // the base.
  for (std::size_t i = 0; i < 4; ++i) cogs.push_back({cost[i], "Cost of sales Nov", percent(by_dept[i], 62)});
  for (std::size_t i = 0; i < 4; ++i) cogs.push_back({inventory[i], "Cost of sales Nov", -percent(by_dept[i], 62)});
  entry(out, "GJ", "113026", "J1101", cogs);
  entry(out, "GJ", "113026", "J1102",
        {{"*", "Straight line schedule"}, {"6700", "Depreciation Nov", 93333},
         {"1510", "Depreciation fixtures", -40000}, {"1610", "Depreciation vehicle", -53333}});
  entry(out, "GJ", "113026", "J1103", {{"6200", "Insurance expired Nov", 20000}, {"1300", "Insurance expired Nov", -20000}});
  entry(out, "GJ", "113026", "J1104", {{"6600", "Audit fee accrual", 75000}, {"2300", "Audit fee accrual", -75000}});

  // Dated in October but returned with November's entries: it moves the accounts in the open
  // period and leaves the October balances, already rolled forward from month_activity, as they
  // are. It is the demo's one use of the PADJ journal.
  entry(out, "PADJ", "103126", "J1099",
        {{"*", "October fuel misposted"}, {"6310", "Reclass fuel invoice", 18500}, {"6300", "Reclass fuel invoice", -18500}});
  return out;
}

// The marine chandlery, opened on November 1: its product lines with their
// sales of the two halves of the month and their cost as a percentage of
// sales. Moorings are rented, so they have no cost of sales.
struct MarineLine {
  const char* name;
  const char* sales;
  const char* cost;  // "" none
  // Sales of days 1 to 15 and 16 to the end of the month, as positive amounts; till() reverses the
  // sign. Zero leaves the product line out of that half's summary, as with dinghies and kayaks in
  // the second half.
  Hundredths first_half, second_half;
  int cost_pct;
};

const MarineLine kMarine[] = {
    {"Rope and rigging", "4110", "5110", 412550, 389020, 55},
    {"Anchoring and mooring", "4120", "5120", 298000, 344575, 60},
    {"Deck hardware", "4130", "5130", 356210, 301980, 58},
    {"Marine paint", "4140", "5140", 522040, 287615, 62},
    {"Boat care", "4150", "5150", 143290, 166850, 52},
    {"Electronics", "4160", "5160", 1180500, 964000, 74},
    {"Marine electrical", "4170", "5170", 287330, 246915, 61},
    {"Plumbing and pumps", "4180", "5180", 199870, 233140, 60},
    {"Engine parts and oils", "4190", "5190", 611925, 708460, 66},
    {"Outboard service", "4200", "5200", 245000, 318000, 35},
    {"Safety equipment", "4210", "5210", 338760, 259945, 63},
    {"Life jackets", "4220", "5220", 187500, 142990, 57},
    {"Clothing and footwear", "4230", "5230", 264310, 311725, 50},
    {"Charts and books", "4240", "5240", 58230, 47110, 68},
    {"Fishing tackle", "4250", "5250", 173465, 208390, 54},
    {"Dinghies and kayaks", "4260", "5260", 899000, 0, 71},
    {"Rental moorings", "4270", "", 120000, 120000, 0},
};

// Opening stock bought on the fit-out loan, two till summaries, the
// outboard technician paid from the till, and the month's cost of sales.
Entries marine_november() {
  Entries out;
  // The loan pays for both the goods and their freight, so 2600 is credited with 9635000. The
  // stock has to cover the cost of sales booked at the end of the month, 6882247 with the present
  // table, or 1250 would turn into a credit balance.
  const Hundredths stock = 9450000, freight = 185000;
  entry(out, "PJ", "110226", "M0001",
        {{"*", "Marine chandlery opening stock"}, {"1250", "Opening stock", stock},
         {"5290", "Freight on opening stock", freight}, {"2600", "Harbour Marine Wholesale", -(stock + freight)}});
  // Books one half of the month from the table. The last parameter is a pointer to a member, which
  // lets the same code read either first_half or second_half from each row.
  const auto till = [&](const char* date, const char* ref, const char* period, Hundredths MarineLine::*half) {
    Hundredths total = 0;
    std::vector<Line> lines = {{"*", std::string("Marine till summary ") + period}};
    for (const MarineLine& m : kMarine)
      if (m.*half != 0) {
        lines.push_back({m.sales, std::string(m.name) + " " + period, -(m.*half)});
        total += m.*half;
      }
    // The cash total is known only after the loop, but the till line should stand second, right
    // after the memo, hence the insert at begin() + 1. For the first half it is 6297980, the sum
    // of the seventeen sales credits.
    lines.insert(lines.begin() + 1, Line{"1050", std::string("Marine till ") + period, total});
    entry(out, "SJ", date, ref, lines);
  };
  till("111526", "M1115", "1-15", &MarineLine::first_half);
  till("113026", "M1130", "16-30", &MarineLine::second_half);
  // The wages come out of the marine till, so 1050 keeps what the two summaries brought in less
  // 340000.
  entry(out, "CD", "113026", "M1131", {{"5205", "Outboard technician Nov", 340000}, {"1050", "Outboard technician Nov", -340000}});
  std::vector<Line> cost = {{"*", "Marine cost of sales Nov"}};
  Hundredths total = 0;
  for (const MarineLine& m : kMarine) {
    // Rental moorings have an empty cost account; booking them would post a line to an account
    // that does not exist.
    if (*m.cost == '\0') continue;
    // The halves are added before the percentage is taken, so each product line is rounded once:
    // rope and rigging has 412550 + 389020 = 801570, and 55% of that is cut to 440863. The credit
    // to 1250 is the sum of these rounded values, which keeps the entry in balance.
    const Hundredths c = percent(m.first_half + m.second_half, m.cost_pct);
    cost.push_back({m.cost, std::string(m.name) + " Nov", c});
    total += c;
  }
  cost.push_back({"1250", "Marine cost of sales Nov", -total});
  entry(out, "GJ", "113026", "M1132", cost);
  return out;
}

// -- financial statements

using C = StatementCodeSpec;

// One line of the statement layout: its text, its code and the accounts
// whose balances the host would have summed into its amounts.
struct DemoStatementLine {
  const char* text;
  StatementCodeSpec code;
  // Empty by default, so headings, spacers and totals can leave it out; add_statements then gives
  // them zero amounts.
  std::vector<std::string> accounts{};
  // Set on a single balance sheet line. The accounts are found by number in add_statements instead
  // of being listed, so a new income or expense account is taken in without a change here.
  bool net_income = false;  // the year's income statement accounts together
};

// A balance sheet and an income statement as a small business's accountant
// lays them out: level 1 lines under subtotals of level 2 and 3, totals of
// level 9 that clear themselves, a cash group, credits printed with their
// sign reversed, "$" on the first line and the totals of each column.
std::vector<DemoStatementLine> demo_statement_layout() {
  // Each posting account of kChart is named on exactly one line, and the balance sheet brings in
  // the income statement accounts once more through its net income line. That is what makes total
  // assets equal total liabilities and equity: all balances together net to zero. An account added
  // to the chart has to be added to a line here too, or the totals drift apart by its balance. The
  // order of the lines counts as well, since subtotals depend on what stands above them and the
  // keys are numbered in this order.
  return {
      {"BALANCE SHEET", C{.kind = 'H', .text_column = 'C', .spacing = 'P', .underline = 'S'}},
      {"ASSETS", C{.kind = 'H', .text_column = '1'}},
      {"Current assets", C{.kind = 'H', .text_column = '3', .underline = 'S'}},
      {"Cash", C{.kind = 'A', .text_column = '4', .currency = '$', .level = '1'}},
      {"Operating account", C{.kind = 'N', .level = '1', .second_kind = 'R'}, {"1010"}},
      {"Payroll account", C{.kind = 'N', .level = '1', .second_kind = 'R'}, {"1020"}},
      {"Petty cash and register float", C{.kind = 'N', .level = '1', .second_kind = 'R'}, {"1030", "1040"}},
      {"Marine till", C{.kind = 'N', .level = '1', .second_kind = 'R'}, {"1050"}},
      {"End of cash", C{.kind = 'N', .second_kind = 'T'}},
      {"Accounts receivable", C{.kind = 'R', .text_column = '4', .level = '1'}, {"1100"}},
      {"Less allowance for doubtful accts", C{.kind = 'R', .text_column = '6', .level = '1'}, {"1150"}},
      {"Inventory", C{.kind = 'R', .text_column = '4', .level = '1'}, {"1200", "1210", "1220", "1230", "1250"}},
      {"Prepaid insurance", C{.kind = 'R', .text_column = '4', .level = '1', .zero = 'N'}, {"1300"}},
      {"Total current assets", C{.kind = 'T', .text_column = '4', .amount_column = '1', .level = '2'}},
      {".", C{.spacing = '1'}},
      {"Property and equipment", C{.kind = 'H', .text_column = '3', .underline = 'S'}},
      {"Store fixtures", C{.kind = 'R', .text_column = '4', .level = '1'}, {"1500"}},
      {"Delivery vehicle", C{.kind = 'R', .text_column = '4', .level = '1'}, {"1600"}},
      {"Less accumulated depreciation", C{.kind = 'R', .text_column = '6', .level = '1'}, {"1510", "1610"}},
      {"Net property and equipment", C{.kind = 'T', .text_column = '4', .amount_column = '1', .level = '1'}},
      {"Security deposits", C{.kind = 'R', .text_column = '3', .amount_column = '1', .level = '1'}, {"1400"}},
      {"TOTAL ASSETS", C{.kind = 'T', .text_column = '1', .amount_column = '2', .currency = '$', .underline = 'D', .level = '9'}},
      {".", C{.spacing = '1'}},
      {"LIABILITIES AND OWNER'S EQUITY", C{.kind = 'H', .text_column = '1'}},
      {"Current liabilities", C{.kind = 'H', .text_column = '3', .underline = 'S'}},
      {"Accounts payable", C{.kind = 'R', .sign = 'C', .text_column = '4', .currency = '$', .level = '1'}, {"2010"}},
      {"Sales tax payable", C{.kind = 'R', .sign = 'C', .text_column = '4', .level = '1'}, {"2100"}},
      {"Payroll taxes payable", C{.kind = 'R', .sign = 'C', .text_column = '4', .level = '1'}, {"2200"}},
      {"Accrued expenses", C{.kind = 'R', .sign = 'C', .text_column = '4', .level = '1'}, {"2300"}},
      {"Customer deposits", C{.kind = 'R', .sign = 'C', .text_column = '4', .level = '1', .zero = 'N'}, {"2400"}},
      {"Total current liabilities", C{.kind = 'T', .sign = 'C', .text_column = '4', .amount_column = '1', .level = '2'}},
      {"Bank loan", C{.kind = 'R', .sign = 'C', .text_column = '3', .amount_column = '1', .level = '1'}, {"2500"}},
      {"Marine fit-out loan", C{.kind = 'R', .sign = 'C', .text_column = '3', .amount_column = '1', .level = '1'}, {"2600"}},
      {"Total liabilities", C{.kind = 'T', .sign = 'C', .text_column = '3', .amount_column = '2', .underline = 'S', .level = '3'}},
      {".", C{.spacing = '1'}},
      {"Owner's equity", C{.kind = 'H', .text_column = '3', .underline = 'S'}},
      {"Capital stock", C{.kind = 'R', .sign = 'C', .text_column = '4', .level = '1'}, {"3010"}},
      {"Retained earnings", C{.kind = 'R', .sign = 'C', .text_column = '4', .level = '1'}, {"3100"}},
      {"Net income for the year to date", C{.kind = 'R', .sign = 'C', .text_column = '4', .level = '1'}, {}, true},
      {"Owner's drawings", C{.kind = 'R', .sign = 'C', .text_column = '4', .level = '1'}, {"3200"}},
      {"Total owner's equity", C{.kind = 'T', .sign = 'C', .text_column = '4', .amount_column = '1', .level = '2'}},
      {"TOTAL LIABILITIES AND EQUITY", C{.kind = 'T', .sign = 'C', .text_column = '1', .amount_column = '2', .currency = '$', .underline = 'D', .level = '9'}},

      {"STATEMENT OF INCOME", C{.kind = 'H', .text_column = 'C', .spacing = 'P', .underline = 'S'}},
      {"Sales", C{.kind = 'H', .text_column = '1', .underline = 'S'}},
      {"Hardware", C{.kind = 'R', .sign = 'C', .text_column = '3', .currency = '$', .level = '1'}, {"4010"}},
      {"Garden centre", C{.kind = 'R', .sign = 'C', .text_column = '3', .level = '1'}, {"4020"}},
      {"Paint", C{.kind = 'R', .sign = 'C', .text_column = '3', .level = '1'}, {"4030"}},
      {"Lumber", C{.kind = 'R', .sign = 'C', .text_column = '3', .level = '1'}, {"4040"}},
      {"Marine chandlery", C{.kind = 'R', .sign = 'C', .text_column = '3', .level = '1'},
       {"4110", "4120", "4130", "4140", "4150", "4160", "4170", "4180", "4190", "4200", "4210", "4220", "4230",
        "4240", "4250", "4260", "4270"}},
      {"Less returns and allowances", C{.kind = 'R', .sign = 'C', .text_column = '5', .level = '1'}, {"4090"}},
      {"Net sales", C{.kind = 'T', .sign = 'C', .text_column = '1', .amount_column = '1', .level = '2'}},
      {"Cost of sales", C{.kind = 'H', .text_column = '1', .spacing = '1', .underline = 'S'}},
      {"Merchandise", C{.kind = 'R', .text_column = '3', .level = '1'}, {"5010", "5020", "5030", "5040"}},
      {"Marine merchandise", C{.kind = 'R', .text_column = '3', .level = '1'},
       {"5110", "5120", "5130", "5140", "5150", "5160", "5170", "5180", "5190", "5200", "5210", "5220", "5230",
        "5240", "5250", "5260"}},
      {"Marine service labour", C{.kind = 'R', .text_column = '3', .level = '1'}, {"5205"}},
      {"Freight in", C{.kind = 'R', .text_column = '3', .level = '1'}, {"5090", "5290"}},
      {"Total cost of sales", C{.kind = 'T', .text_column = '1', .amount_column = '1', .level = '1'}},
      {"GROSS PROFIT", C{.kind = 'T', .sign = 'C', .text_column = '0', .amount_column = '2', .underline = 'S', .level = '3'}},
      {"Operating expenses", C{.kind = 'H', .text_column = '1', .spacing = '1', .underline = 'S'}},
      {"Wages and payroll taxes", C{.kind = 'R', .text_column = '3', .level = '1'}, {"6010", "6020"}},
      {"Rent", C{.kind = 'R', .text_column = '3', .level = '1'}, {"6100"}},
      {"Storage unit rent", C{.kind = 'R', .text_column = '3', .level = '1', .zero = 'N'}, {}},
      {"Utilities and telephone", C{.kind = 'R', .text_column = '3', .level = '1'}, {"6110", "6120"}},
      {"Insurance", C{.kind = 'R', .text_column = '3', .level = '1'}, {"6200"}},
      {"Repairs, maintenance and vehicle", C{.kind = 'R', .text_column = '3', .level = '1'}, {"6300", "6310"}},
      {"***DELETED***", C{.kind = 'R', .text_column = '3', .level = '1'}, {"6320"}},
      {"Advertising", C{.kind = 'R', .text_column = '3', .level = '1'}, {"6400"}},
      {"Office, bank and card charges", C{.kind = 'R', .text_column = '3', .level = '1'}, {"6410", "6500", "6510"}},
      {"Professional fees", C{.kind = 'R', .text_column = '3', .level = '1'}, {"6600"}},
      {"Depreciation", C{.kind = 'R', .text_column = '3', .level = '1'}, {"6700"}},
      {"Bad debts and miscellaneous", C{.kind = 'R', .text_column = '3', .level = '1'}, {"6800", "6900"}},
      {"Total operating expenses", C{.kind = 'T', .text_column = '1', .amount_column = '1', .level = '1'}},
      {"OPERATING INCOME", C{.kind = 'T', .sign = 'C', .text_column = '0', .amount_column = '2', .underline = 'S', .level = '4'}},
      {".", C{.spacing = '1'}},
      {"Interest income", C{.kind = 'R', .sign = 'C', .text_column = '1', .level = '1'}, {"4500"}},
      {"Interest expense", C{.kind = 'R', .sign = 'C', .text_column = '1', .level = '1'}, {"7010"}},
      {"INCOME BEFORE INCOME TAXES", C{.kind = 'T', .sign = 'C', .text_column = '0', .amount_column = '2', .level = '5'}},
      {"Income taxes", C{.kind = 'R', .sign = 'C', .text_column = '1', .amount_column = '1', .level = '1'}, {"7100"}},
      {"NET INCOME", C{.kind = 'T', .sign = 'C', .text_column = '0', .amount_column = '2', .currency = '$', .underline = 'D', .level = '9'}},
  };
}

// The layout lines with the amounts the host keeps in them: the period's
// postings (AMT1), the balance brought forward into the period (slot 1) and
// last year's figure (slot 12).
void add_statements(ClientWriter& b, const std::map<std::string, Hundredths>& november_moved,
                    const std::map<std::string, Hundredths>& november_opening) {
  int key = 0;
  for (const DemoStatementLine& l : demo_statement_layout()) {
    Hundredths moved = 0, opening = 0;
    // Adds one account to both sums of the line. The lookups use find because the maps are const
    // and an account without November postings, such as advertising, is absent from
    // november_moved; it then simply adds nothing.
    const auto add = [&](const std::string& account) {
      if (auto it = november_moved.find(account); it != november_moved.end()) moved += it->second;
      if (auto it = november_opening.find(account); it != november_opening.end()) opening += it->second;
    };
    for (const std::string& a : l.accounts) add(a);
    // Compares account numbers as text, which takes everything from 4000 up. Headings pass the
    // test too, DEPT01 among them because letters sort after digits, but they have no postings and
    // a zero balance, so they do no harm. An income or expense account numbered below 4000 would
    // be left out of net income.
    if (l.net_income)
      for (const DemoAccount& a : kChart)
        if (std::string(a.number) >= "4000") add(a.number);
    // Keys rise in steps of ten: the first line gives 10010, and without its first digit L0010.
    // The fixed width of four digits keeps text order the same as line order. The increment
    // happens here, so the divisor further down already sees the new value.
    StatementLineSpec spec{.key = "L" + std::to_string(10000 + 10 * ++key).substr(1), .text = l.text, .code = statement_code(l.code)};
    spec.amt[0] = money(moved);
    spec.bal[0] = money(opening);
    // Last year ran at about nine tenths of this year, line by line.
    const Hundredths this_year = moved + opening;
    // The divisor runs from 8 to 12 with the line number, so the lines do not all shrink by the
    // same share. On the first line it is 8 + 1 = 9, and 900000 this year would become 900000 -
    // 100000 = 800000 last year. Division cuts towards zero, so credits are treated like debits.
    spec.bal[11] = money(this_year - this_year / (8 + key % 5));
    b.statement_line(spec);
  }
}

StatementConfigSpec demo_statement_config() {
  return {.pitch = "10",
          .currsym = "$",
          .lines = {"MARSH & TATE, CPAs", "Westport", "", "FINANCIAL STATEMENTS",
                    "Prepared from the company's books", "without audit or review by us.",
                    "See accountants' compilation report."}};
}

// Detail in the order the ledger lists it: accounts in index order, each
// account's transactions by record number; no memo lines.
Entries ledger_order(const Entries& period) {
  Entries out;
  // Walking the chart on the outside and the period on the inside gives the account order first
  // and keeps the entry order within an account. Memo lines drop out because no chart row is
  // numbered "*"; a posting to an account not on the chart would vanish the same way.
  for (const DemoAccount& a : kChart)
    for (const TransactionSpec& t : period)
      if (t.account == a.number) out.push_back(t);
  return out;
}

}  // namespace

// Writes the whole client into dir. The steps depend on one another: the closed months come first,
// then the balances rolled forward from them, then the account records and statement lines that
// use those balances. November is posted on top, and write() is called once everything has been
// handed over.
void write_demo_client(const std::string& dir) {
  ClientWriter b(dir);
  // The current date is the last date the November entries carry, and 3100 is the account
  // kRetainedEarnings names, so these change together.
  b.profile({.name = "HARBOUR HARDWARE SUPPLY CO.",
             .name2 = "Quay Street Store",
             .line3 = "12 Quay Street, Westport",
             .line4 = "Client 0417",
             .curdate = "113026",
             .fyend = 1231,
             .firstinc = "400",
             .second_account = "3100",
             .stmttype = "1",
             .periods_code = 12,
             .ytdopt = "A"});

  // January to October. The vector counts from zero, so month m is months[m - 1]; november()
  // supplies the period that follows, and its dates are fixed.
  constexpr int kClosedMonths = 10;
  std::vector<Entries> months;
  for (int m = 1; m <= kClosedMonths; ++m) months.push_back(month_activity(m));

  // balances[k] is the balance at the start of month k + 1 (k = 0: January 1).
  std::map<std::string, std::vector<Hundredths>> balances;
  Hundredths opening_total = 0;
  // The chart's openings sum to a debit of 8904490, so retained earnings opens with a credit of
  // the same size. Its own row must stay at zero: an amount entered there would be counted in this
  // sum and then replaced, and the opening balances would be off by it.
  for (const DemoAccount& a : kChart) opening_total += a.opening;
  for (const DemoAccount& a : kChart) {
    std::vector<Hundredths>& bal = balances[a.number];
    bal.push_back(a.number == std::string(kRetainedEarnings) ? -opening_total : a.opening);
    for (const Entries& month : months) {
      Hundredths moved = 0;
      // Rounding matters because the amounts are doubles by now: 4.35 * 100 comes out just below
      // 435, and a plain cast would lose a hundredth. llround brings back the exact integer that
      // money() was given, so the running balances stay exact over all ten months.
      for (const TransactionSpec& t : month)
        if (t.account == a.number) moved += std::llround(t.amount * 100);
      bal.push_back(bal.back() + moved);
    }
  }

  for (const DemoAccount& a : kChart) {
    AccountSpec spec{.number = a.number, .description = a.description, .kind = a.kind, .ytd_flag = a.ytd_flag, .tax_code = a.tax_code};
    // BALFWDk: the balance at the start of the period k - 1 before November.
    const std::vector<Hundredths>& bal = balances[a.number];
    // Turns the list round, newest first. bal holds eleven values, January 1 at index 0 and
    // November 1 at index 10; k = 1 takes bal[10] and k = 11 takes bal[0]. For prepaid insurance
    // that puts 2800.00 in the first slot and 2400.00 in the eleventh.
    for (int k = 1; k <= kClosedMonths + 1; ++k)
      spec.balfwd[static_cast<std::size_t>(k - 1)] = money(bal[static_cast<std::size_t>(kClosedMonths + 1 - k)]);
    b.account(spec);
  }

  const Entries nov = november();
  const Entries marine = marine_november();
  std::map<std::string, Hundredths> november_moved, november_opening;
  // Sums what both sets of November entries move on each account, again rounded back to whole
  // hundredths. The memo lines are skipped, so the map has account numbers only.
  for (const Entries* entries : {&nov, &marine})
    for (const TransactionSpec& t : *entries)
      if (t.account != "*") november_moved[t.account] += std::llround(t.amount * 100);
  // The last value in each list is the balance at the start of November, so opening plus moved is
  // the balance at its end.
  for (const auto& [number, bal] : balances) november_opening[number] = bal.back();
  add_statements(b, november_moved, november_opening);

  // The balances in the account records stop at November 1, so the open month reaches the accounts
  // only through these transactions. Both sets are handed over before post_transactions is called.
  b.transactions(nov).transactions(marine).post_transactions();
  b.control({.jrnltotal = 0, .printflags = ""});
  // The last closed month, October, is given twice: here in the order it was entered, memo lines
  // included, and in the loop below as year-to-date detail.
  b.closed_period(kClosedMonths, months.back(), {.jrnltotal = 0, .printflags = "   PP  P"});
  // The detail goes through ledger_order first, because these files are expected in the chart's
  // order.
  for (int m = 1; m <= kClosedMonths; ++m) b.ytd_detail(m, ledger_order(months[static_cast<std::size_t>(m - 1)]));

  // These are the six journal codes the entries above use; an entry with a new code needs its
  // description here.
  b.journal_description("CD", "CASH DISBURSEMENTS")
      .journal_description("CR", "CASH RECEIPTS")
      .journal_description("SJ", "SALES JOURNAL")
      .journal_description("PJ", "PURCHASES JOURNAL")
      .journal_description("GJ", "GENERAL JOURNAL")
      .journal_description("PADJ", "PRIOR PERIOD ADJUST.");

  // Profit centres: the store departments with a subtotal, one centre per
  // marine product line (more than a page holds), a freight centre with no
  // sales, one set up ahead of its accounts, and the other income.
  const auto centre = [&b](std::string key, std::string description, std::vector<std::string> sales,
                           std::vector<std::string> costs) {
    // Shorthand for centres of type "P", which have accounts of their own. Headings and the
    // subtotal have none and call the writer directly.
    b.profit_centre({.key = std::move(key), .description = std::move(description), .type = "P",
                     .sales = std::move(sales), .costs = std::move(costs)});
  };
  b.profit_centre({.key = "GP000", .description = "GROSS PROFIT BY DEPARTMENT", .type = "H"});
  // Returns stand among the sales accounts; 4090 carries debits, so it counts against the hardware
  // sales beside it.
  centre("GP010", "Hardware", {"4010", "4090"}, {"5010"});
  centre("GP020", "Garden centre", {"4020"}, {"5020"});
  centre("GP030", "Paint", {"4030"}, {"5030"});
  // Freight in is one account for all store departments, and the lumber yard is the centre that
  // bears it.
  centre("GP040", "Lumber yard", {"4040"}, {"5040", "5090"});
  b.profit_centre({.key = "GP099", .description = "TOTAL STORE DEPARTMENTS", .type = "S"});
  b.profit_centre({.key = "GP100", .description = "MARINE CHANDLERY (FROM NOV 1)", .type = "H"});
  centre("GP110", "Rope and rigging", {"4110"}, {"5110"});
  centre("GP120", "Anchoring, mooring and deck", {"4120", "4130"}, {"5120", "5130"});
  centre("GP140", "Marine paint", {"4140"}, {"5140"});
  centre("GP150", "Boat care", {"4150"}, {"5150"});
  centre("GP160", "Electronics", {"4160"}, {"5160"});
  centre("GP170", "Marine electrical", {"4170"}, {"5170"});
  centre("GP180", "Plumbing and pumps", {"4180"}, {"5180"});
  centre("GP190", "Engine parts and oils", {"4190"}, {"5190"});
  // The technician's wages count as a cost of the service next to the parts, so this margin is
  // after labour.
  centre("GP200", "Outboard service", {"4200"}, {"5200", "5205"});
  centre("GP210", "Safety and life jackets", {"4210", "4220"}, {"5210", "5220"});
  centre("GP230", "Clothing and footwear", {"4230"}, {"5230"});
  centre("GP240", "Charts and books", {"4240"}, {"5240"});
  centre("GP250", "Fishing tackle", {"4250"}, {"5250"});
  centre("GP260", "Dinghies and kayaks", {"4260"}, {"5260"});
  centre("GP270", "Rental moorings", {"4270"}, {});
  // Has costs but no sales, so a margin as a percentage of sales has nothing to divide by.
  centre("GP290", "Freight in - marine", {}, {"5290"});
  // Neither 4300 nor 5300 is in kChart, which gives the reports a centre whose accounts cannot be
  // found.
  centre("GP300", "Boat storage (from January)", {"4300"}, {"5300"});
  b.profit_centre({.key = "GP900", .description = "OTHER INCOME", .type = "H"});
  centre("GP910", "Interest income", {"4500"}, {});
  b.write();
  // The configuration is the host's, outside any client directory; the demo
  // keeps set 1 beside the client (scripts/demo points LEDGERLY_HOME there).
  write_statement_config(dir, 1, demo_statement_config());
}

}  // namespace qlrpt
