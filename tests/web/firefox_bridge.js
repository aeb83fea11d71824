// Drives Debian's Firefox ESR for the browser tests (tests/web/browser.py), headless, through
// WebDriver BiDi with puppeteer-core: no geckodriver, nothing downloaded. The Python harness
// starts this script and speaks to it in JSON lines: each line on stdin is a command
// {"id": N, "cmd": NAME, ...}, each line on stdout the answer {"id": N, "value": ...} or
// {"id": N, "error": TEXT}. The commands are the few the tests need of a browser: open an
// address, run a script in the page (or in one of its frames), press keys, move and press
// the mouse, touch, take a screenshot, open and close another tab.
"use strict";

const readline = require("readline");
const puppeteer = require("puppeteer-core");

let browser = null;
let page = null;
let other = null;  // a second tab, in front of the game's while it is open
let frame = null;  // the frame scripts run in: the page's own unless one was chosen
const requests = [];

function context() {
  return frame || page.mainFrame();
}

async function launch({executable, width, height, scale, touch, prefs, env}) {
  browser = await puppeteer.launch({
    browser: "firefox",
    executablePath: executable,
    headless: true,
    protocol: "webDriverBiDi",
    defaultViewport: {width, height, deviceScaleFactor: scale, hasTouch: touch},
    extraPrefsFirefox: prefs,
    env: {...process.env, ...env},
    timeout: 120000,
    protocolTimeout: 120000,
  });
  // The tab Firefox starts with never has the focus when headless, and Firefox refuses
  // fullscreen to a document without it: the tests' page is a tab of their own, in front.
  const first = await browser.pages();
  page = await browser.newPage();
  for (const tab of first) await tab.close();
  page.setDefaultTimeout(120000);
  page.on("request", (request) => requests.push(request.url()));
  return browser.process().pid;
}

// A script as a WebDriver's "execute script" takes it: a function body that returns its
// value, with its arguments in `arguments`.
function evaluate(target, body, args) {
  const source = `(async function () {${body}\n}).apply(window, ${JSON.stringify(args || [])})`;
  return target.evaluate(source);
}

const commands = {
  launch,
  async open({url}) {
    frame = null;
    await page.goto(url, {waitUntil: "load"});
    await page.bringToFront();
  },
  async script({body, args}) {
    const value = await evaluate(context(), body, args);
    return value === undefined ? null : value;
  },
  async frame({url}) {
    // The frame whose address starts with `url`, or the page's own when none is given.
    frame = null;
    if (url) {
      frame = page.frames().find((f) => f.url().startsWith(url)) || null;
      if (!frame) throw new Error(`no frame at ${url}: ${page.frames().map((f) => f.url())}`);
    }
  },
  async initScript({source}) {
    await page.evaluateOnNewDocument(source);
  },
  async key({type, key}) {
    await (type === "down" ? page.keyboard.down(key) : page.keyboard.up(key));
  },
  async mouse({type, x, y}) {
    if (type === "move") await page.mouse.move(x, y);
    else if (type === "down") await page.mouse.down({button: "left"});
    else await page.mouse.up({button: "left"});
  },
  async touch({type, x, y}) {
    if (type === "start") await page.touchscreen.touchStart(x, y);
    else if (type === "move") await page.touchscreen.touchMove(x, y);
    else await page.touchscreen.touchEnd();
  },
  async screenshot({clip}) {
    return await page.screenshot({encoding: "base64", clip: clip || undefined});
  },
  async viewport({width, height, scale, touch}) {
    await page.setViewport({width, height, deviceScaleFactor: scale, hasTouch: touch});
  },
  async title() {
    return await page.title();
  },
  async requests() {
    return requests;
  },
  async newTab() {
    other = await browser.newPage();
    await other.bringToFront();
  },
  async closeTab() {
    if (other) await other.close();
    other = null;
    await page.bringToFront();
  },
  async close() {
    if (browser) await browser.close();
    browser = null;
  },
};

const lines = readline.createInterface({input: process.stdin});
let queue = Promise.resolve();
lines.on("line", (line) => {
  queue = queue.then(async () => {
    const {id, cmd, ...args} = JSON.parse(line);
    let answer;
    try {
      const value = await commands[cmd](args);
      answer = {id, value: value === undefined ? null : value};
    } catch (error) {
      answer = {id, error: String(error && error.stack || error)};
    }
    process.stdout.write(JSON.stringify(answer) + "\n");
  });
});
lines.on("close", () => {
  queue.then(() => commands.close()).finally(() => process.exit(0));
});
