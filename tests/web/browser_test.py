"""ledgerly serve in a real browser (chromium through chromium-driver): the
clients, the demo client, the trial balance's options changed and viewed,
its CSV downloaded and compared byte for byte with `ledgerly export`, its
PDF shown, a month end over 20 clients started, watched and its index
opened. With --screenshots DIR the pages are kept as pictures for docs/."""

import glob
import os
import shutil
import sys
import tempfile
import time
import unittest

import serve_fixture as fx

PROGRAM = "ledgerly"
SHOTS = None

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    webdriver = None

CHROMIUM = shutil.which("chromium")
DRIVER = shutil.which("chromedriver")


def browser(downloads, profile):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile, "--window-size=1280,900"]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.add_experimental_option("prefs", {"download.default_directory": downloads, "download.prompt_for_download": False,
                                              "plugins.always_open_pdf_externally": True})
    driver = webdriver.Chrome(service=Service(DRIVER), options=options)
    driver.execute_cdp_cmd("Page.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
    return driver


def wait_for_file(folder, pattern, timeout=60):
    end = time.time() + timeout
    while time.time() < end:
        found = [f for f in glob.glob(os.path.join(folder, pattern)) if not f.endswith(".crdownload")]
        if found:
            time.sleep(0.2)  # the download's last bytes
            return found[0]
        time.sleep(0.1)
    raise AssertionError("no download matching " + pattern)


class BrowserTest(unittest.TestCase):
    def setUp(self):
        self.base = tempfile.mkdtemp(prefix="ledgerly-browser-")
        self.root = fx.make_root(PROGRAM, self.base, copies=19, hostile=False)
        self.downloads = os.path.join(self.base, "downloads")
        os.makedirs(self.downloads)
        self.server = fx.Server(PROGRAM, self.root)
        self.driver = browser(self.downloads, os.path.join(self.base, "profile"))
        self.driver.set_page_load_timeout(120)

    def tearDown(self):
        self.driver.quit()
        self.server.stop()
        shutil.rmtree(self.base, ignore_errors=True)

    def shot(self, name):
        if SHOTS:
            self.driver.save_screenshot(os.path.join(SHOTS, name))

    def submit(self, section, action):
        section.find_element(By.CSS_SELECTOR, "button[value='%s']" % action).click()

    def test_a_month_end_from_the_browser(self):
        d = self.driver
        d.get(self.server.url)
        rows = d.find_elements(By.CSS_SELECTOR, "tr.client")
        self.assertEqual(len(rows), 20)
        self.shot("serve-clients.png")
        d.find_element(By.ID, "filter").send_keys("c1")
        shown = [r for r in d.find_elements(By.CSS_SELECTOR, "tr.client") if r.is_displayed()]
        self.assertEqual(len(shown), 10)  # c10 ... c19
        d.find_element(By.ID, "filter").send_keys(Keys.BACKSPACE, Keys.BACKSPACE)
        self.assertEqual(len([r for r in d.find_elements(By.CSS_SELECTOR, "tr.client") if r.is_displayed()]), 20)

        d.find_element(By.LINK_TEXT, "HARBOUR HARDWARE SUPPLY CO.").click()  # the first: c01
        WebDriverWait(d, 60).until(lambda drv: drv.current_url.endswith("/client/c01"))
        d.get(self.server.base + "/client/demo")
        tb = d.find_element(By.ID, "report-TB")
        for field, value in [("box122", "1"), ("box123", "N")]:
            box = tb.find_element(By.NAME, field)
            box.clear()
            box.send_keys(value)
        self.submit(tb, "view")
        # The form's answer replaces the page once it has come.
        table = WebDriverWait(d, 60).until(lambda drv: drv.find_element(By.CSS_SELECTOR, "table.rows"))
        self.assertIn("Cash - operating", table.text)
        self.shot("serve-report.png")

        # The view's form keeps the options: its CSV is the export's.
        self.submit(d.find_element(By.ID, "report-TB"), "csv")
        csv = wait_for_file(self.downloads, "*.csv")
        with open(csv, "rb") as f:
            got = f.read()
        self.assertEqual(got, fx.export(PROGRAM, os.path.join(self.root, "demo"), "TB", "csv", "--type", "122=1", "--type", "123=N"))

        self.submit(d.find_element(By.ID, "report-TB"), "pdf")
        WebDriverWait(d, 60).until(lambda drv: drv.execute_script("return document.contentType") == "application/pdf" or
                                   glob.glob(os.path.join(self.downloads, "*.pdf")))
        pdfs = glob.glob(os.path.join(self.downloads, "*.pdf"))
        if pdfs:
            with open(wait_for_file(self.downloads, "*.pdf"), "rb") as f:
                self.assertTrue(f.read().startswith(b"%PDF-"))

        d.get(self.server.base + "/monthend")
        self.assertEqual(len(d.find_elements(By.CSS_SELECTOR, "input[name='client']:checked")), 20)
        d.find_element(By.ID, "start-pack").click()
        WebDriverWait(d, 60).until(lambda drv: drv.find_elements(By.ID, "pack-done"))
        WebDriverWait(d, 300).until(lambda drv: drv.find_element(By.ID, "pack-done").is_displayed())
        self.assertIn("160 of 160 reports", d.find_element(By.ID, "pack-count").text)
        self.shot("serve-monthend.png")
        d.find_element(By.ID, "pack-index").click()
        WebDriverWait(d, 60).until(lambda drv: "c19" in drv.page_source and "/index.html" in drv.current_url)


if __name__ == "__main__":
    args = sys.argv[1:]
    if args and not args[0].startswith("-"):
        PROGRAM = os.path.abspath(args.pop(0))
    if args[:1] == ["--screenshots"]:
        SHOTS = os.path.abspath(args[1])
        args = args[2:]
    if not (CHROMIUM and DRIVER and webdriver):
        print("skipped: chromium, chromium-driver or python3-selenium is not installed")
        sys.exit(77)
    unittest.main(argv=[sys.argv[0]] + args, verbosity=2)
