// Run under node before a test program of the web build: what SDL's Emscripten drivers ask of
// a page, for a page with no gamepad and no one listening.

// The browser's gamepads: none connected. SDL reads the page's list when its gamepads start
// (node 20 has no navigator at all), and listens on the page's window for one plugged in, which
// never comes; the tests plug in SDL's virtual gamepads instead.
globalThis.navigator ??= {};
navigator.getGamepads ??= () => [];
globalThis.window ??= {addEventListener() {}, removeEventListener() {}};

// The page's audio output, which SDL's Emscripten audio driver plays to (SDL's dummy driver
// needs a thread, which the web build does not have): it takes the game's sound and plays it
// to nobody, as SDL_AUDIODRIVER=dummy does on the desktop. A page asks for sound between its
// frames; a test program never hands the thread back to node until it ends, so none is asked
// for and the mixer stands still, as the tests' main leaves it once the game has started.
class SilentAudioContext {
    constructor() {
        this.sampleRate = 44100;
        this.state = 'running';
        this.destination = {};
    }
    resume() { return Promise.resolve(); }
    close() {
        this.state = 'closed';
        return Promise.resolve();
    }
    createScriptProcessor() {
        return {onaudioprocess: null, connect() {}, disconnect() {}};
    }
}
globalThis.AudioContext = SilentAudioContext;

// SDL has a page resume its audio context at the first key, click or touch on it; this one
// runs from the start, and there is no page to listen on.
function autoResumeAudioContext() {}

// GoogleTest keeps this file while its tests run and removes it when they are done. A program
// that ends before (a test that runs the game's quit path, which ends the program with status
// 0, and should have been left out of the run) fails whatever its status.
const testsRunning = '/tmp/plumadrift-tests-running';
Module['preRun'] = [].concat(Module['preRun'] || [], () => {
    ENV['TEST_PREMATURE_EXIT_FILE'] = testsRunning;
    // The part of the tests this run takes when ctest runs a program in GoogleTest's shards:
    // node's environment does not reach the program's own.
    for (const name of ['GTEST_TOTAL_SHARDS', 'GTEST_SHARD_INDEX']) {
        if (process.env[name] !== undefined) {
            ENV[name] = process.env[name];
        }
    }
});
Module['onExit'] = (status) => {
    if (status === 0 && FS.analyzePath(testsRunning).exists) {
        err('the program ended before its tests were done');
        process.exit(1);
    }
};
