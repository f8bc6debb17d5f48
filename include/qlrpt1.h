/* Ledgerly Reports: the report library's C interface (libqlrpt1.so).
 *
 * Texts are QLTEXT: a pointer to single-byte characters preceded by their
 * 32-bit length, as the host's strings are (a NUL follows the bytes for
 * convenience; it is not part of the text). A null QLTEXT is the empty text.
 * Make texts with QLTextAlloc and release them with QLTextFree.
 *
 * Arguments passed by reference (QLTEXT*, int16_t*) are the caller's own
 * variables: where an entry changes one it frees the old text with
 * QLTextFree and stores a new one from QLTextAlloc. The host's entries
 * return no status (QLEXPORT and the context entries below do) and no error
 * crosses this interface: a report that meets a situation it checks for shows its message (on Linux, a line on standard
 * error) and ends its run with every file closed.
 *
 * A report whose file cannot be written whole (not created, a full disk, a
 * read-only directory, a FIFO or device in its place) shows one message
 * naming the file and the reason and delivers nothing: it is not shown or
 * printed, and no printed mark, journal total or year-to-date file is
 * written. A client identifier that is empty or holds a NUL byte names no
 * directory: no file is opened or created for it.
 *
 * One run works on a client at a time, across processes: each entry with a
 * clientId locks the client's directory from its start until its report's
 * files are closed and written back (the viewer and the printer choice come
 * after, unlocked). An entry called while another run holds it waits up to
 * 10 seconds (with a message), then shows a second message and returns
 * having done nothing.
 *
 * The entries above keep one report run state per process, carried from
 * call to call as the host expects; they run on the caller's thread, one
 * call at a time: do not call them from two threads. The QLContext entries
 * at the end give each run a context of its own instead: two contexts share
 * nothing, and two threads may each run their own at once.
 */
#ifndef QLRPT1_H
#define QLRPT1_H

#include <stdint.h>

#if defined(QLRPT1_BUILDING)
#define QLRPT1_API __attribute__((visibility("default")))
#else
#define QLRPT1_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef char* QLTEXT;

/* A new text holding length bytes copied from bytes (bytes may be null when
 * length is 0). Returns null only when memory runs out or length < 0. */
QLRPT1_API QLTEXT QLTextAlloc(const char* bytes, int32_t length);
/* Length of a text; 0 for null. */
QLRPT1_API int32_t QLTextLength(QLTEXT text);
/* Releases a text made by QLTextAlloc; null is ignored. */
QLRPT1_API void QLTextFree(QLTEXT text);

/* FILEDATETIME: the last-write date, in the user's short date format, of the
 * first file matching fileName (which may hold * and ? in its last part).
 * fileName is read and left to the caller. *dateText is replaced when a file
 * matches and left as it is otherwise. */
QLRPT1_API void FILEDATETIME(QLTEXT fileName, QLTEXT* dateText);

/* TRIALBALANCE: the trial balance of the client in directory *clientId, 132
 * columns, written to the report file "report.txt" of that directory, which
 * the caller has opened in the modes that write one (REPORTPROC does).
 * *outMode chooses the delivery: "S" shows the file in the text viewer and
 * returns when it is closed, "P" prints it and marks the trial balance
 * printed in the period control record, "V" runs "vga " with the file's path;
 * any other mode delivers nothing. Both texts are left as they are. Missing
 * or damaged client files read as empty ones; the report shows no message. */
QLRPT1_API void TRIALBALANCE(QLTEXT* clientId, QLTEXT* outMode);

/* PRNTJRNL: the journal listing of the client directory *clientId, in the
 * output mode *outMode: "S" shows the open report file in the viewer, "P"
 * prints it, "PX" appends the listing to QLFS.DSK of the client and "FJP"
 * writes a new report.txt there and prints it (these two take the current
 * period and every record); any other mode writes the open report file and
 * delivers nothing. The options (RPTDATE, RECFROM, RECTO, JRNLSORT, PRIORPER)
 * come from the run state. A listing of every record of the current period
 * stores the journal total and the journal's printed mark in GLTRAN.CTL.
 * Neither text is changed. A missing closed-period file ends the run with
 * the message "No Transaction file for this prior period" and writes no
 * report; unbalanced prior-period adjustments give a "Caution:" message
 * after the report is finished. */
QLRPT1_API void PRNTJRNL(QLTEXT* clientId, QLTEXT* outMode);

/* PRINTLEDGER: the detailed ledger of the current period of the client
 * directory *clientId. *outMode chooses the report file and the delivery:
 * "S" shows the open report file in the viewer, "P" prints it, "PX" appends
 * the ledger to QLFS.DSK of the client and delivers nothing, "FJP" writes a
 * new report.txt there and prints it (in these two a report file the caller
 * left open is closed first); any other mode writes the open report file, if
 * any, and delivers nothing. With the client's year-to-date option "A" or
 * "S" the run replaces the period's YTDnn.fil with the transactions it lists
 * (the old file stays whole until the run ends); every run marks the ledger
 * printed in GLTRAN.CTL. *option is accepted and not used. Neither text
 * nor *option is changed. Missing or damaged client files read as empty
 * ones; the ledger shows no message. */
QLRPT1_API void PRINTLEDGER(QLTEXT* clientId, QLTEXT* outMode, int16_t* option);

/* GPAX: the gross profit analysis of the client directory *clientId: for
 * each profit centre of QLGPA.IDX / QLGPA.FIL its sales, costs, gross profit
 * and percentage, current period and year to date, with page totals and
 * running totals, 132 columns, written to the report file "report.txt" that
 * the caller opened (REPORTPROC does). Unless the run state says the
 * options dialog was cancelled, the gross profit analysis is marked printed
 * in GLTRAN.CTL. *outMode chooses the delivery: "S" shows the file in the
 * text viewer and returns when it is closed, "P" prints it; for a client
 * without profit centres both show "No records to print" instead; any other
 * mode delivers nothing. Both texts are left as they are. A failing step
 * (no report file open, for one) closes every file, shows "ERROR " and the
 * error number followed by " FOUND" ("PRINTER ERROR -- CHECK LPT " for a
 * printer fault), and neither marks nor delivers. */
QLRPT1_API void GPAX(QLTEXT* clientId, QLTEXT* outMode);

/* QLTAX1: the chart-of-accounts income tax summary of the client directory
 * *clientId: every account with a tax form and line in its code area,
 * sorted by form, line and account number, with its balance (income
 * accounts with the sign reversed) and a total after each form, or each
 * letter of lines within a form; 80 columns. *reportDate is printed at the
 * head of each page. The report goes to ITAXSUM.DSK in the client
 * directory, not to report.txt: the report file the caller opened is
 * closed, and the run state's PRTDEST chooses the rest: "S" writes the
 * file and shows it in the text viewer, "P" writes it and prints it; with
 * any other PRTDEST no file is written and the run ends with error 52.
 * Both texts are left as they are. A chart without tax codes shows "YOU
 * MUST SPECIFY TAX LINE ..." and delivers nothing; a failing step beeps,
 * closes every file and shows "Error " and its number with " -- Click OK
 * to exit ", delivering nothing. An empty *clientId does nothing. */
QLRPT1_API void QLTAX1(QLTEXT* clientId, QLTEXT* reportDate);
/* PRTCIPX: the financial statement of the client directory *clientId,
 * printed line by line from its layout (QLCIP. and CIP.NDX) with the
 * configuration QLCONFIG.F<set> (set = the run state's LEDGOPT, 0 taken as
 * 1; in the current directory, or in LEDGERLY_HOME when that is set). The
 * statement type "1", "2" or "3" is the run state's STMTTYPE. *outMode "S"
 * writes the report file the caller opened (REPORTPROC does) in screen form
 * and shows it in the viewer; "P" writes it in printer form, with footers,
 * and prints it; "PX" appends a type "1" statement to QLFS.DSK of the client
 * and delivers nothing; any other mode writes the open report file in
 * printer form and delivers nothing. A run that reaches its output writes
 * DEFAULT.I<set> (one line: the client in double quotes) beside the
 * configuration and marks the statements printed in GLTRAN.CTL. Neither
 * text is changed. An empty *clientId or "A" does nothing. A layout without
 * entries ends with "No CIP Records to print", a periods code above 13 with
 * "Warning: Number of yearly periods incorrect"; any other failure (no
 * report file open, a directory that does not exist) shows its number and
 * " -- Hit <RETURN> to exit " and ends the run with every file closed and
 * nothing delivered. */
QLRPT1_API void PRTCIPX(QLTEXT* clientId, QLTEXT* outMode);

/* QLDET: the detail of one account of the client directory *clientId: every
 * transaction of the current period posted to it, between its beginning and
 * ending balance, written to a new report.txt there (a report file the
 * caller opened is closed first) and handed to the printer. *account is the
 * account number as typed; it is upper-cased, cut to six characters and
 * blank-padded for the look-up, and is replaced by the empty text when the
 * run ends, so that the next dialog of REPORTPROC's "DET" chain starts blank
 * (an empty *clientId ends the call at once and changes nothing). An account
 * missing from the chart index shows "Invalid Account" and writes no
 * report; one without transactions in the period shows "NO TRANSACTIONS
 * FOUND FOR " and the account and prints nothing (report.txt keeps its
 * first page heading). *clientId is not changed. */
QLRPT1_API void QLDET(QLTEXT* clientId, QLTEXT* account);

/* LEDYD: the year-to-date detail of the client directory *clientId: account
 * by account, every transaction of the year-to-date detail files YTD01.fil
 * to the current fiscal period's, with the balance brought forward, the
 * total and the ending balance. YTDSCOPE "1" with YTDACCT in the run state
 * (REPORTPROC's "YTD" dialog sets them) lists one account. *outMode: "P"
 * (also the empty text, which is replaced by "P") writes report.txt with
 * printer codes and prints it; "S" or "C" writes report.txt in screen form,
 * delivers nothing and replaces *outMode by "C" for the caller to show the
 * file; "D" writes QLYTD.DSK and delivers nothing; any other mode writes no
 * file. A report file the caller opened is closed first. An empty *clientId
 * shows "Invalid Client ID "; a client file that cannot be read shows
 * "Error " with the error number and " encountered."; without any period
 * file the run shows "No YTD Detail Files Found", waits 200 ms and writes
 * nothing. Period files are only read, never created. *clientId is not
 * changed. */
QLRPT1_API void LEDYD(QLTEXT* clientId, QLTEXT* outMode);

/* REPORTPROC: the general entry. For the client directory *clientId and the
 * report type *reportType ("JRNL", "LEDG", "TB", "CIP", "YTD", "GPA", "DET",
 * "TAXSUM", letter case as given) it loads the client, runs the options
 * dialog, creates report.txt in the client directory (not for an output
 * mode beginning with "LPT") and calls the report with *outMode; "LEDG"
 * also hands the ledger *ledgerOption. Without a screen the dialog is
 * confirmed with its defaults at once, and cancelled when they are refused
 * (the journal's record range 1 to 0 of an empty period). *outMode is
 * replaced by "X" when the dialog was cancelled (report.txt is then left
 * as it was), otherwise by the mode handed to the report ("P" for an empty
 * one). *clientId, *reportType and *ledgerOption are not changed. A
 * failure of the entry's own steps after the dialog shows "this is error "
 * and its number; the report handles its own. A report type not built yet
 * calls nothing after its dialog. */
QLRPT1_API void REPORTPROC(QLTEXT* clientId, QLTEXT* outMode, QLTEXT* reportType, int16_t* ledgerOption);

/* QLEXPORT: one report of the client directory clientId as data: the rows
 * of reportCode ("JRNL", "LEDG", "TB", "CIP", "YTD", "GPA", "DET",
 * "TAXSUM") as a screen request lays them out, run with its dialog's
 * defaults and no dialog, viewer or printer, written to the file
 * outputPath ("-" or null: standard output) in format "csv", "json",
 * "xlsx" or "html" (null or empty: from outputPath's extension; csv for
 * standard output). The export changes and creates no file of the client:
 * the report reads the client's own files under the client's lock with
 * every write held back; the output is written under a temporary name in
 * its folder and renamed when whole.
 * Returns 0 when done (also when the report only showed a notice, such as
 * "No records to print", which the file then holds), 2 for an unknown code
 * or format or a workbook to standard output, 3 when the client has no
 * CLIENT file, the report failed (its own error message, an account it
 * refused), the output folder is missing or not writable, or the file could
 * not be written; in those
 * cases one message names the problem and no file is left; 75 when another
 * run kept the client's lock past the wait. The texts are
 * read and left to the caller. */
QLRPT1_API int32_t QLEXPORT(QLTEXT clientId, QLTEXT reportCode, QLTEXT format, QLTEXT outputPath);

/* QLJOURNAL: the books of the client directory clientId as a plain-text
 * journal of the current period, in format "hledger", "ledger" or
 * "beancount" (null or empty: hledger), written to the file outputPath ("-"
 * or null: standard output). The chart's posting accounts, the balances
 * brought forward and the period's transactions grouped into entries by
 * reference and journal code; what the books cannot say as they stand goes
 * to a suspense account with a note. Every chart account ends at the trial
 * balance's figure. Nothing of the client is created or changed; the file
 * is written under a temporary name in its folder and renamed when whole.
 * Returns 0 when done, 2 for an unknown format, 3 when the client has no
 * CLIENT file or the file could not be written (one message names the
 * problem and no file is left), 75 when another run kept the client's lock
 * past the wait. The texts are read and left to the caller. */
QLRPT1_API int32_t QLJOURNAL(QLTEXT clientId, QLTEXT format, QLTEXT outputPath);

/* A run context: a fresh run state, its own open files, the directory that
 * relative client identifiers start from and the messages its runs showed.
 * Nothing of it is shared with the entries above or with another context,
 * so a run never sees what an earlier run on another client left behind.
 * One context is used by one thread at a time; different contexts may run
 * on different threads at once. Messages are shown as the entries above
 * show them (standard error without a terminal) and also kept here.
 *
 *   QLContext* ctx = QLContextOpen("/srv/clients");
 *   QLContextSet(ctx, "RPTDATE", "11/30/26");
 *   int32_t done = QLContextRun(ctx, "0417", "P", "TB", 0);
 *   QLTEXT shown = QLContextMessages(ctx);
 *   QLTextFree(shown);
 *   QLContextClose(ctx);
 */
typedef struct QLContext QLContext;

/* A new context whose relative client identifiers start from directory
 * (NULL or "": the process's current directory, taken now, once). The
 * environment (LEDGERLY_*) is read now, once, for the context's whole
 * life. NULL when no memory or the directory cannot be named. */
QLRPT1_API QLContext* QLContextOpen(const char* directory);

/* Sets a run state field by its name ("RPTDATE", "FISCALPER", ...) to the
 * NUL-terminated value, as the options dialog would. 0 when set, -1 for a
 * field of no such name or a null argument. */
QLRPT1_API int32_t QLContextSet(QLContext* ctx, const char* field, const char* value);

/* Runs the report type code ("TB", "JRNL", ...) on clientId as REPORTPROC
 * does, in output mode outMode (NULL: "") with the ledger's option, under
 * the client's lock. Returns 0 when the report ran, 1 when its dialog was
 * cancelled or refused its options (outMode "X"), 3 when the run failed (a
 * report not written whole, the report's own error message, an account the
 * account detail refused, a print that failed), 75 when another run kept
 * the client's lock, -1 for a null context or client. QLContextMessages
 * has the words. */
QLRPT1_API int32_t QLContextRun(QLContext* ctx, const char* clientId, const char* outMode, const char* reportType,
                                int16_t ledgerOption);

/* Every message the context's runs showed so far, in order, one line each:
 * "[TITLE] TEXT" and a line feed. A line break inside a title or text is
 * written as the two characters \r (carriage return) or \n (line feed),
 * and a backslash as \\, so that each message stays on its line and reads
 * back exactly: "[Ledgerly] YOU MUST SPECIFY TAX LINE \r\nAND TAX FORM ..."
 * A new text, freed with QLTextFree; the empty text (NULL) when there were
 * none. */
QLRPT1_API QLTEXT QLContextMessages(QLContext* ctx);

/* Closes whatever the context still has open and frees it; NULL is allowed. */
QLRPT1_API void QLContextClose(QLContext* ctx);

#ifdef __cplusplus
}
#endif

#endif /* QLRPT1_H */
