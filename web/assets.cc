/*
 * Holds the style sheet and the script as string constants inside the program, so that serving
 * them needs no file on disk. The script has two independent parts, the client filter and the pack
 * progress, and each starts only when its element is on the page, so the same script fits every
 * page.
 */
#include "web/assets.h"

namespace qlrpt::web {

// The raw literal ends at the first closing parenthesis followed by a double quote, so neither
// constant may contain that pair. Cells of class num keep their spaces and use digits of equal
// width, which keeps columns of figures aligned.
const std::string_view kStyleSheet = R"(body{font-family:system-ui,sans-serif;margin:0;color:#1d2430;background:#f6f7f9}
header{background:#24324a;color:#fff;padding:.6em 1.2em;display:flex;gap:1.4em;align-items:baseline}
header a{color:#fff;text-decoration:none;font-weight:600}header .brand{font-size:1.15em;margin-right:1em}
main{padding:1em 1.4em;max-width:72em}
h1{font-size:1.4em;margin:.4em 0 .6em}h2{font-size:1.1em;margin:1.2em 0 .4em}
table{border-collapse:collapse;background:#fff;margin:.4em 0 1em}
th,td{border:1px solid #d5d9e0;padding:.25em .6em;text-align:left;vertical-align:top}
th{background:#eef1f5;font-weight:600}td.num{text-align:right;font-variant-numeric:tabular-nums;white-space:pre}
tr.total td,tr.grand_total td{font-weight:600}
.report{background:#fff;border:1px solid #d5d9e0;border-radius:6px;padding:.6em 1em;margin:.8em 0}
.report h2{margin-top:.2em}.field{margin:.3em 0}.field label{display:inline-block;min-width:22em}
.actions{margin-top:.6em;display:flex;flex-wrap:wrap;gap:.4em}
button{padding:.3em .9em;border:1px solid #8a96a8;border-radius:4px;background:#fff;cursor:pointer}
button.main{background:#24324a;color:#fff;border-color:#24324a}
.notice{background:#fff4d6;border:1px solid #e3c46b;padding:.6em 1em;border-radius:6px}
.error{background:#fde2e1;border:1px solid #e08c88;padding:.6em 1em;border-radius:6px}
.ok{color:#176b2c;font-weight:600}.failed{color:#a61b1b;font-weight:600}.skipped{color:#6b6b6b}
#filter{padding:.3em .5em;width:20em;margin-bottom:.4em}
progress{width:24em;height:1.2em}pre.log{background:#fff;border:1px solid #d5d9e0;padding:.5em;max-height:24em;overflow:auto}
.muted{color:#6b7280}
)";

// The filter looks for the typed text as one run, ignoring case: "ab c" matches only rows that
// hold exactly that, and an empty box shows all rows. The next poll is set only after an answer
// (400 ms) or a failure (1000 ms), so requests never overlap, and polling ends once finished is
// true. A total of 0 gives a max of 1, since a progress bar's max must be above zero.
const std::string_view kScript = R"((function () {
  'use strict';
  var filter = document.getElementById('filter');
  if (filter) {
    filter.addEventListener('input', function () {
      var words = filter.value.toLowerCase();
      document.querySelectorAll('tr.client').forEach(function (row) {
        row.hidden = words !== '' && row.textContent.toLowerCase().indexOf(words) < 0;
      });
    });
  }
  var progress = document.getElementById('pack-progress');
  if (progress) {
    var url = progress.getAttribute('data-status');
    var tick = function () {
      fetch(url, {credentials: 'same-origin'}).then(function (r) { return r.json(); }).then(function (s) {
        progress.max = s.total || 1;
        progress.value = s.done;
        document.getElementById('pack-count').textContent = s.done + ' of ' + s.total + ' reports, ' + s.failed + ' failed';
        var log = document.getElementById('pack-log');
        log.textContent = s.log.join('\n');
        if (s.finished) {
          document.getElementById('pack-state').textContent = s.state;
          document.getElementById('pack-done').hidden = false;
        } else {
          setTimeout(tick, 400);
        }
      }).catch(function () { setTimeout(tick, 1000); });
    };
    tick();
  }
})();
)";

}  // namespace qlrpt::web
