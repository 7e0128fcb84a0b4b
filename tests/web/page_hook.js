// What the web tests see of the page, injected over the DevTools protocol before the page's own
// scripts run: window.vintrella counts the module's screens and ticks by wrapping the module's
// calls, and, with a manual clock, stands in for the page's timers so that a test steps them.
// window.vintrellaHookOptions: {manualClock, failImageData} may be set before this runs.
(() => {
  const options = window.vintrellaHookOptions || {};
  const hook = {
    ticks: 0,
    screens: 0, // screens the module made
    refused: 0, // screens the module refused (null)
    tickTimes: [],
    size: null, // the last screen's {width, height}
    made: null, // its count, size and black as the page asked for them
    speed: null, // the speed of the last interval asked for
    picture: null, // the picture the last screen got, as the RGBA bytes the module read
    // The next n `new ImageData` throw as Chromium does when it cannot find the memory.
    failImageData: options.failImageData || 0,
    get fullScreen() {
      return document.fullscreenElement !== null;
    },
    get message() {
      return document.getElementById("message").textContent;
    },
    get settings() {
      return { ...hook.made, speed: hook.speed };
    },
    pictureBase64() {
      if (!hook.picture) {
        return null;
      }
      let text = "";
      for (let i = 0; i < hook.picture.length; i += 0x8000) {
        text += String.fromCharCode.apply(null, hook.picture.subarray(i, i + 0x8000));
      }
      return btoa(text);
    },
  };
  window.vintrella = hook;

  const RealImageData = window.ImageData;
  window.ImageData = function ImageData(...args) {
    if (hook.failImageData > 0) {
      --hook.failImageData;
      throw new RangeError("Failed to construct 'ImageData': Out of memory at ImageData creation");
    }
    return new RealImageData(...args);
  };
  window.ImageData.prototype = RealImageData.prototype;

  // The page reads the clock just before it ticks: that reading is the tick's time, as the page
  // paces it (a reading taken in the tick itself would carry the moments between).
  const realNow = performance.now.bind(performance);
  let lastReading = 0;
  performance.now = () => {
    lastReading = realNow();
    return lastReading;
  };
  // The real clock, for a benchmark that times stepped ticks.
  hook.realNow = realNow;

  if (options.manualClock) {
    // The page's timers and clock, run only when the test steps them.
    const timers = new Map();
    let nextId = 1;
    let now = realNow();
    performance.now = () => {
      lastReading = now;
      return now;
    };
    window.setTimeout = (fn, ms = 0, ...args) => {
      const id = nextId++;
      timers.set(id, { due: now + Math.max(0, Number(ms) || 0), run: () => fn(...args) });
      return id;
    };
    window.clearTimeout = (id) => {
      timers.delete(id);
    };
    const runNext = (until) => {
      let next = null;
      for (const [id, timer] of timers) {
        if (next === null || timer.due < timers.get(next).due) {
          next = id;
        }
      }
      if (next === null || timers.get(next).due > until) {
        return false;
      }
      const timer = timers.get(next);
      timers.delete(next);
      now = Math.max(now, timer.due);
      timer.run();
      return true;
    };
    // Runs the timers until n more ticks have come, as the clock would bring them.
    hook.step = (n) => {
      const goal = hook.ticks + n;
      while (hook.ticks < goal) {
        if (!runNext(Infinity)) {
          throw new Error(`no timer left after ${hook.ticks} ticks`);
        }
      }
      return hook.ticks;
    };
    // Moves the clock on by ms, running every timer due meanwhile.
    hook.advance = (ms) => {
      const until = now + ms;
      while (runNext(until)) {
        // each timer in turn
      }
      now = until;
    };
  }

  // A property of the module that stays wrapped when the module's lazy stub sets it.
  function wrap(module, name, make) {
    let inner = module[name];
    const outer = make((...args) => inner(...args));
    Object.defineProperty(module, name, {
      configurable: true,
      get: () => outer,
      set: (value) => {
        inner = value;
      },
    });
  }

  function instrument(module) {
    wrap(module, "_VintrellaScreenNew", (inner) => (...args) => {
      const made = inner(...args);
      const [width, height, count, size, black, picture] = args;
      if (made) {
        ++hook.screens;
        hook.size = { width, height };
        hook.made = { count, size, black: black !== 0 };
        hook.picture = picture ? module.HEAPU8.slice(picture, picture + width * height * 4) : null;
      } else {
        ++hook.refused;
      }
      return made;
    });
    wrap(module, "_VintrellaScreenTick", (inner) => (...args) => {
      ++hook.ticks;
      hook.tickTimes.push(lastReading);
      if (hook.tickTimes.length > 1000) {
        hook.tickTimes.splice(0, hook.tickTimes.length - 1000);
      }
      return inner(...args);
    });
    wrap(module, "_VintrellaTickInterval", (inner) => (speed) => {
      hook.speed = speed;
      return inner(speed);
    });
  }

  // The module's script declares VintrellaModule as a global; the page calls it once.
  let factory = null;
  const instrumented = (...args) =>
    factory(...args).then((module) => {
      instrument(module);
      return module;
    });
  Object.defineProperty(window, "VintrellaModule", {
    configurable: true,
    get: () => factory && instrumented,
    set: (value) => {
      factory = value;
    },
  });
})();
