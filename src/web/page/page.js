// The page: the core's screen, in WebAssembly, put onto a full-window canvas at device pixels and
// paced by the page's clock; the dialog's settings in a panel and in the address's fragment; full
// screen with the saver's dismissal rule.
"use strict";
(() => {
  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d", { alpha: false });
  const fields = {
    count: document.getElementById("count"),
    size: document.getElementById("size"),
    speed: document.getElementById("speed"),
    black: document.getElementById("black"),
    current: document.getElementById("current"),
    picture: document.getElementById("picture"),
  };
  const messageLine = document.getElementById("message");

  // The input kinds of VintrellaEndsSaver (WebInputKind).
  const kInputKey = 0;
  const kInputButton = 1;
  const kInputPointerMove = 2;

  // A test sets this before the page runs, to step the ticks itself instead of the clock.
  const manualTicks = window.vintrellaManualTicks === true;

  let core = null;
  let screen = 0;
  let image = null;
  let size = null; // the canvas's device pixels, {width, height}
  // Until the module tells them: its defaults, read from the address when it starts.
  const settings = { count: 0, size: 0, speed: 0, black: true, saverLook: false };
  let picture = null; // the user's picture, as decoded
  let scaledPicture = null; // that picture scaled to cover the current screen
  let timer = 0;
  let due = 0;
  let fullScreen = null; // while in full screen: {start} where the pointer was, in device pixels
  let lastPointer = null;

  const hook = {
    ticks: 0,
    screens: 0,
    tickTimes: [],
    get size() {
      return size && { width: size.width, height: size.height };
    },
    get settings() {
      return { ...settings };
    },
    get message() {
      return messageLine.textContent;
    },
    get fullScreen() {
      return fullScreen !== null;
    },
    // Where the pointer was when full screen began, on the screen in device pixels, once known.
    get pointerStart() {
      return fullScreen && fullScreen.start;
    },
    // Runs n ticks now, as the clock would.
    step(n) {
      for (let i = 0; i < n; ++i) {
        tick(performance.now());
      }
      return hook.ticks;
    },
    // The picture under the current screen as PNG, exactly as the core got it.
    pictureDataUrl() {
      return scaledPicture ? scaledPicture.toDataURL("image/png") : null;
    },
  };
  window.vintrella = hook;

  function say(russian, english) {
    messageLine.textContent = russian;
    messageLine.title = english;
  }

  // Calls fn with each text (null: none) as a C string in the module's memory.
  function withCStrings(texts, fn) {
    const encoder = new TextEncoder();
    const pointers = texts.map((text) => {
      if (text === null) {
        return 0;
      }
      const bytes = encoder.encode(text);
      const pointer = core._malloc(bytes.length + 1);
      core.HEAPU8.set(bytes, pointer);
      core.HEAPU8[pointer + bytes.length] = 0;
      return pointer;
    });
    try {
      return fn(pointers);
    } finally {
      pointers.forEach((pointer) => pointer && core._free(pointer));
    }
  }

  // count, size and speed from their texts (null: missing), by the dialog's rules.
  function readSettings(countText, sizeText, speedText) {
    const out = core._malloc(12);
    try {
      withCStrings([countText, sizeText, speedText], ([count, sizeValue, speed]) =>
        core._VintrellaSettings(count, sizeValue, speed, out));
      const [count, sizeValue, speed] = core.HEAP32.subarray(out >> 2, (out >> 2) + 3);
      return { count, size: sizeValue, speed };
    } finally {
      core._free(out);
    }
  }

  // Each number field's range from the core's table of settings.
  function setRanges() {
    const out = core._malloc(12);
    try {
      ["count", "size", "speed"].forEach((name, index) => {
        if (core._VintrellaNumberSetting(index, out)) {
          const [min, max] = core.HEAP32.subarray(out >> 2, (out >> 2) + 2);
          fields[name].min = min;
          fields[name].max = max;
        }
      });
    } finally {
      core._free(out);
    }
  }

  function showSettings() {
    fields.count.value = settings.count;
    fields.size.value = settings.size;
    fields.speed.value = settings.speed;
    fields.black.checked = settings.black;
    fields.current.checked = !settings.black;
    document.body.classList.toggle("saver", settings.saverLook || fullScreen !== null);
  }

  function fragmentSettings() {
    const entries = new URLSearchParams(location.hash.slice(1));
    Object.assign(settings, readSettings(entries.get("count"), entries.get("size"),
                                         entries.get("speed")));
    settings.saverLook = entries.get("fullscreen") === "1";
  }

  function writeFragment() {
    const entries = new URLSearchParams({
      count: settings.count,
      size: settings.size,
      speed: settings.speed,
    });
    if (settings.saverLook) {
      entries.set("fullscreen", "1");
    }
    history.replaceState(null, "", "#" + entries.toString());
  }

  // The user's picture scaled to cover the screen (centred, cropped), over black.
  function scalePicture(width, height) {
    const scaled = document.createElement("canvas");
    scaled.width = width;
    scaled.height = height;
    const target = scaled.getContext("2d", { alpha: false, willReadFrequently: true });
    target.fillStyle = "#000";
    target.fillRect(0, 0, width, height);
    const scale = Math.max(width / picture.width, height / picture.height);
    const sourceWidth = width / scale;
    const sourceHeight = height / scale;
    target.imageSmoothingQuality = "high";
    target.drawImage(picture, (picture.width - sourceWidth) / 2,
                     (picture.height - sourceHeight) / 2, sourceWidth, sourceHeight, 0, 0, width,
                     height);
    return scaled;
  }

  function newScreen() {
    if (!core || !size) {
      return;
    }
    stopClock();
    if (screen) {
      core._VintrellaScreenDelete(screen);
      screen = 0;
      image = null;
    }
    const { width, height } = size;
    let pictureBytes = 0;
    scaledPicture = null;
    if (!settings.black && picture) {
      scaledPicture = scalePicture(width, height);
      const pixels = scaledPicture.getContext("2d").getImageData(0, 0, width, height).data;
      pictureBytes = core._malloc(pixels.length);
      if (pictureBytes) {
        core.HEAPU8.set(pixels, pictureBytes);
      }
    }
    try {
      screen = core._VintrellaScreenNew(width, height, settings.count, settings.size,
                                        settings.black ? 1 : 0, pictureBytes);
    } catch {
      // The module ends itself when its memory cannot grow; nothing of it can run after that.
      core = null;
      screen = 0;
      say(`Не хватает памяти для экрана ${width} × ${height}`,
          `Not enough memory for a screen of ${width} × ${height}`);
      return;
    }
    if (pictureBytes) {
      core._free(pictureBytes);
    }
    if (!screen) {
      say(`Экран ${width} × ${height} слишком велик`, `A screen of ${width} × ${height} is too large`);
      return;
    }
    ++hook.screens;
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    present([0, 0, width, height]);
    startClock();
  }

  function present([left, top, right, bottom]) {
    // The module's memory is replaced when it grows; the view must follow it.
    if (!image || image.data.buffer !== core.HEAPU8.buffer) {
      const bytes = new Uint8ClampedArray(core.HEAPU8.buffer, core._VintrellaScreenPixels(screen),
                                          size.width * size.height * 4);
      image = new ImageData(bytes, size.width, size.height);
    }
    if (right > left && bottom > top) {
      context.putImageData(image, 0, 0, left, top, right - left, bottom - top);
    }
  }

  function tick(now) {
    if (!screen) {
      return;
    }
    const changed = core._VintrellaScreenTick(screen) >> 2;
    present(core.HEAP32.subarray(changed, changed + 4));
    ++hook.ticks;
    hook.tickTimes.push(now);
    if (hook.tickTimes.length > 1000) {
      hook.tickTimes.splice(0, hook.tickTimes.length - 1000);
    }
  }

  // One tick every VintrellaTickInterval(speed) ms by the page's clock, counted from the start of
  // the tick before, so that no two ticks come closer; nothing while the page is hidden.
  function startClock() {
    stopClock();
    if (manualTicks || !screen || document.hidden) {
      return;
    }
    due = performance.now() + core._VintrellaTickInterval(settings.speed);
    timer = setTimeout(onTimer, untilDue());
  }

  // Whole milliseconds, rounded up: a timer set for a fraction less may fire before the tick is
  // due, and the second timer it then needs comes a few milliseconds late.
  function untilDue() {
    return Math.max(0, Math.ceil(due - performance.now()));
  }

  function stopClock() {
    if (timer) {
      clearTimeout(timer);
      timer = 0;
    }
  }

  function onTimer() {
    timer = 0;
    const now = performance.now();
    if (now < due) {
      timer = setTimeout(onTimer, untilDue());
      return;
    }
    tick(now);
    due = now + core._VintrellaTickInterval(settings.speed);
    timer = setTimeout(onTimer, untilDue());
  }

  async function loadPicture(file) {
    if (!file) {
      return;
    }
    let decoded = null;
    if (file.type.startsWith("image/")) {
      try {
        decoded = await createImageBitmap(file);
      } catch {
        decoded = null;
      }
    }
    if (!decoded) {
      say(`Не картинка: ${file.name}`, `Not a picture: ${file.name}`);
      return;
    }
    say("", "");
    if (picture) {
      picture.close();
    }
    picture = decoded;
    settings.black = false;
    showSettings();
    newScreen();
  }

  function onFieldChange() {
    Object.assign(settings, readSettings(fields.count.value, fields.size.value,
                                         fields.speed.value));
    settings.black = fields.black.checked;
    showSettings();
    writeFragment();
    newScreen();
  }

  // Device pixels of the pointer, on the screen, so that entering full screen does not move it.
  function pointerAt(event) {
    const ratio = window.devicePixelRatio || 1;
    return { x: Math.round(event.screenX * ratio), y: Math.round(event.screenY * ratio) };
  }

  function enterFullScreen() {
    if (document.fullscreenElement) {
      return;
    }
    document.documentElement.requestFullscreen({ navigationUI: "hide" }).catch(() => {
      say("Полный экран недоступен", "Full screen is not available");
    });
  }

  function endFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    }
  }

  function endsSaver(kind, at, button = 0) {
    const start = fullScreen.start || at;
    return core._VintrellaEndsSaver(kind, button, at.x, at.y, start.x, start.y) !== 0;
  }

  document.addEventListener("fullscreenchange", () => {
    fullScreen = document.fullscreenElement ? { start: lastPointer } : null;
    showSettings();
  });

  document.addEventListener("pointermove", (event) => {
    const at = pointerAt(event);
    lastPointer = at;
    if (!fullScreen) {
      return;
    }
    if (!fullScreen.start) {
      fullScreen.start = at;
    } else if (endsSaver(kInputPointerMove, at)) {
      endFullScreen();
    }
  });

  // The left, middle or right mouse button, or a touch, ends the saver (a side button does not);
  // the release of the button that entered full screen does not.
  document.addEventListener("pointerdown", (event) => {
    lastPointer = pointerAt(event);
    if (fullScreen) {
      event.preventDefault();
      if (endsSaver(kInputButton, lastPointer, event.button)) {
        endFullScreen();
      }
    }
  });

  // The side buttons, which the saver ignores, would take the browser back or forward.
  for (const type of ["pointerup", "mouseup"]) {
    document.addEventListener(type, (event) => {
      if (fullScreen && event.button > 2) {
        event.preventDefault();
      }
    });
  }

  document.addEventListener("contextmenu", (event) => {
    if (fullScreen) {
      event.preventDefault();
    }
  });

  document.addEventListener("keydown", (event) => {
    if (fullScreen) {
      event.preventDefault();
      if (endsSaver(kInputKey, lastPointer || { x: 0, y: 0 })) {
        endFullScreen();
      }
      return;
    }
    const typing = event.target instanceof HTMLInputElement && event.target.type === "number";
    if ((event.key === "f" || event.key === "F") && !typing && !event.ctrlKey && !event.altKey &&
        !event.metaKey) {
      event.preventDefault();
      enterFullScreen();
    }
  });

  document.addEventListener("visibilitychange", () => {
    if (document.hidden) {
      stopClock();
    } else {
      startClock();
    }
  });

  document.addEventListener("dragover", (event) => {
    event.preventDefault();
  });
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    loadPicture(event.dataTransfer.files[0]);
  });

  fields.count.addEventListener("change", onFieldChange);
  fields.size.addEventListener("change", onFieldChange);
  fields.speed.addEventListener("change", onFieldChange);
  fields.black.addEventListener("change", onFieldChange);
  fields.current.addEventListener("change", () => {
    if (!picture) {
      fields.picture.click();
    }
    onFieldChange();
  });
  fields.picture.addEventListener("change", () => loadPicture(fields.picture.files[0]));
  document.getElementById("test").addEventListener("click", enterFullScreen);

  window.addEventListener("hashchange", () => {
    fragmentSettings();
    showSettings();
    newScreen();
  });

  // The canvas's size in device pixels is its CSS size times the device pixel ratio; each change
  // of it, by the window or by the ratio, starts a screen of the new size.
  function measure() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.round(canvas.clientWidth * ratio);
    const height = Math.round(canvas.clientHeight * ratio);
    if (!size || size.width !== width || size.height !== height) {
      size = { width, height };
      newScreen();
    }
  }
  new ResizeObserver(measure).observe(canvas);
  function watchRatio() {
    matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`).addEventListener(
      "change", () => {
        measure();
        watchRatio();
      }, { once: true });
  }
  watchRatio();

  hook.ready = VintrellaModule().then(
    (module) => {
      core = module;
      setRanges();
      fragmentSettings();
      showSettings();
      newScreen();
    },
    () => say("Модуль заставки не запустился", "The saver's module did not start"));
})();
