// The page: the core's screen, in WebAssembly, put onto a full-window canvas and paced by the
// page's clock; the dialog's settings in a panel, kept in the browser and in the address's
// fragment; full screen with the saver's dismissal rule.
"use strict";
(() => {
  const byId = (id) => document.getElementById(id);
  const canvas = byId("screen");
  const context = canvas.getContext("2d", { alpha: false });
  const panel = byId("panel");
  // The number settings' fields join these by their names in the core's table.
  const fields = {
    black: byId("black"),
    current: byId("current"),
    picture: byId("picture"),
    capture: byId("capture"),
    scale: byId("scale"),
    language: byId("language"),
    wakelock: byId("wakelock"),
  };
  const messageLine = byId("message");

  // The input kinds of VintrellaEndsSaver (WebInputKind).
  const kInputKey = 0;
  const kInputButton = 1;
  const kInputPointerMove = 2;

  const kStoreKey = "vintrella";
  const kIdleMs = 5000; // without input this long, the panel steps aside

  // The dialog's Russian texts, and English; a number setting's caption (the dialog's Russian
  // one, or its English label) and its range come from the core's table.
  const kTexts = {
    ru: {
      title: 'Параметры заставки "Vintrella"',
      density: "<u>П</u>лотность заполнения",
      background: "<u>Ф</u>он",
      black: "черный экран",
      current: "текущий экран",
      capture: "Экран...",
      picture: "Картинка...",
      pictureNote: "Картинка не попадает в ссылку и держится только до закрытия вкладки.",
      speed: "С<u>к</u>орость",
      slow: "Низкая",
      fast: "Высокая",
      page: "Страница",
      scale: "Пиксели",
      scaleCss: "как на компьютере",
      scaleDevice: "точки экрана",
      language: "Язык",
      wakeLock: "Не гасить экран в полноэкранном режиме",
      test: "Тест...",
      copy: "Копировать ссылку",
      reset: "Сбросить",
      shortcut: "<kbd>F</kbd> — полный экран",
    },
    en: {
      title: '"Vintrella" screen saver settings',
      density: "Fill density",
      background: "Background",
      black: "black screen",
      current: "current screen",
      capture: "Screen...",
      picture: "Picture...",
      pictureNote: "A picture does not travel in a link and stays until the tab is closed.",
      speed: "Speed",
      slow: "Slow",
      fast: "Fast",
      page: "This page",
      scale: "Pixels",
      scaleCss: "as a desktop shows",
      scaleDevice: "device pixels",
      language: "Language",
      wakeLock: "Keep the screen on in full screen",
      test: "Test...",
      copy: "Copy link",
      reset: "Reset",
      shortcut: "<kbd>F</kbd> full screen",
    },
  };

  // The settings that are not numbers: their names in the fragment and the store, their values,
  // and their defaults.
  const kChoices = {
    background: { values: ["black", "current"], fallback: () => "black" },
    scale: { values: ["css", "device"], fallback: () => "css" },
    lang: { values: ["ru", "en"], fallback: browserLanguage },
    wakelock: { values: ["0", "1"], fallback: () => "0" },
  };

  let core = null;
  let numbers = []; // the core's number settings: {name, min, max, default, label, caption}
  let maxPixels = 0;
  let screen = 0;
  let image = null;
  let size = null; // the screen's pixels, {width, height}, and how many device pixels each spans
  let lastGood = null; // the last size a screen was made at
  const settings = {};
  const explicit = new Set(); // the names of the settings given by the address, the store or a field
  let message = null; // {kind, ru, en}: what the message line says, and about what
  let picture = null; // the chosen picture or the taken screen, as decoded
  let scaledPicture = null;
  let timer = 0;
  let due = 0;
  let fullScreen = null; // while in full screen: {start} where the pointer was, in device pixels
  let windowSaver = null; // the same, while the address's fullscreen=1 shows the saver in the tab
  let kiosk = false; // kiosk=1: that saver stays until the address changes
  let lastPointer = null;
  let pendingStart = null;
  let wakeLock = null;
  let wakeLockAsked = false; // a request under way
  let wakeLockRefusalSaid = false;
  let idleTimer = 0;

  function browserLanguage() {
    const first = (navigator.languages && navigator.languages[0]) || navigator.language || "";
    return first.toLowerCase().startsWith("ru") ? "ru" : "en";
  }

  function reducedMotion() {
    return matchMedia("(prefers-reduced-motion: reduce)").matches;
  }

  function texts() {
    return kTexts[settings.lang] || kTexts.ru;
  }

  function say(kind, russian, english) {
    message = { kind, ru: russian, en: english };
    showMessage();
  }

  // Takes back what was said about these things, now that it is no longer true.
  function unsay(...kinds) {
    if (message && kinds.includes(message.kind)) {
      message = null;
      showMessage();
    }
  }

  function showMessage() {
    messageLine.textContent = message ? (settings.lang === "en" ? message.en : message.ru) : "";
    messageLine.title = message ? message.en : "";
  }

  // Calls fn with each text (null: none) as a C string in the module's memory.
  function withCStrings(textList, fn) {
    const encoder = new TextEncoder();
    const pointers = textList.map((text) => {
      if (text === null || text === undefined) {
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

  function describeSettings() {
    const length = core._VintrellaDescribeSettings(0, 0);
    const out = core._malloc(length + 1);
    try {
      core._VintrellaDescribeSettings(out, length + 1);
      return JSON.parse(new TextDecoder().decode(core.HEAPU8.subarray(out, out + length)));
    } finally {
      core._free(out);
    }
  }

  function readNumber(index, text) {
    return withCStrings([text], ([pointer]) => core._VintrellaReadSetting(index, pointer));
  }

  function storedTexts() {
    try {
      const kept = JSON.parse(localStorage.getItem(kStoreKey) || "{}");
      return kept && typeof kept === "object" ? kept : {};
    } catch {
      return {}; // no store (a sandboxed page) or not ours
    }
  }

  // Every setting from the fragment, else from the store, else its default; numbers by the
  // dialog's rules. With reduced motion asked for, the default speed is the lowest.
  function readSettings() {
    const fragment = new URLSearchParams(location.hash.slice(1));
    const kept = storedTexts();
    const given = (name) => {
      if (fragment.has(name)) {
        return fragment.get(name);
      }
      return typeof kept[name] === "string" ? kept[name] : null;
    };
    explicit.clear();
    numbers.forEach((setting, index) => {
      const text = given(setting.name);
      if (text !== null) {
        explicit.add(setting.name);
      }
      settings[setting.name] =
        text === null && setting.name === "speed" && reducedMotion()
          ? setting.min
          : readNumber(index, text);
    });
    for (const [name, choice] of Object.entries(kChoices)) {
      const text = given(name);
      if (choice.values.includes(text)) {
        explicit.add(name);
      }
      settings[name] = choice.values.includes(text) ? text : choice.fallback();
    }
    const saverLook = fragment.get("fullscreen") === "1";
    kiosk = saverLook && fragment.get("kiosk") === "1";
    if (!saverLook) {
      windowSaver = null;
    } else if (!windowSaver) {
      windowSaver = { start: null };
    }
  }

  function settingNames() {
    return [...numbers.map((setting) => setting.name), ...Object.keys(kChoices)];
  }

  // Each setting's text; only: those given explicitly, so that a default (the browser's language,
  // the speed under reduced motion) keeps following what it follows.
  function settingTexts(only = null) {
    const out = {};
    for (const name of settingNames()) {
      if (!only || only.has(name)) {
        out[name] = String(settings[name]);
      }
    }
    return out;
  }

  // The fragment with every setting, keeping its other entries (fullscreen, kiosk, ...).
  function fragmentWith(entries) {
    const fragment = new URLSearchParams(location.hash.slice(1));
    for (const [name, value] of Object.entries(entries)) {
      if (value === null) {
        fragment.delete(name);
      } else {
        fragment.set(name, value);
      }
    }
    return fragment.toString();
  }

  function keepSettings() {
    const entries = settingTexts(explicit);
    history.replaceState(null, "", "#" + fragmentWith(entries));
    try {
      localStorage.setItem(kStoreKey, JSON.stringify(entries));
    } catch {
      // the page goes on without a store
    }
  }

  function showTexts() {
    const words = texts();
    document.documentElement.lang = settings.lang;
    for (const element of document.querySelectorAll("[data-text]")) {
      element.innerHTML = words[element.dataset.text] || kTexts.en[element.dataset.text];
    }
    numbers.forEach((setting) => {
      const label = document.querySelector(`label[data-setting="${setting.name}"]`);
      if (label) {
        const caption = words === kTexts.ru ? setting.caption : setting.label;
        const span = label.querySelector("span");
        span.textContent = `${caption} `;
        const range = span.appendChild(document.createElement("span"));
        range.className = "range"; // kept on one line
        range.textContent = `(${setting.min}-${setting.max})`;
        label.title = `${setting.label} (${setting.min}-${setting.max})`;
      } else {
        fields[setting.name].title = `${setting.label} (${setting.min}-${setting.max})`;
      }
    });
    showMessage();
  }

  function showSettings() {
    numbers.forEach((setting) => {
      fields[setting.name].value = settings[setting.name];
    });
    fields.black.checked = settings.background === "black";
    fields.current.checked = settings.background !== "black";
    fields.scale.value = settings.scale;
    fields.language.value = settings.lang;
    fields.wakelock.checked = settings.wakelock === "1";
    showTexts();
    showLook();
  }

  function showLook() {
    document.body.classList.toggle("saver", fullScreen !== null || windowSaver !== null);
    if (activeSaver() && settings.wakelock === "1") {
      holdWakeLock();
    } else {
      releaseWakeLock();
    }
  }

  // The picture scaled to cover the screen (centred, cropped), over black.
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

  function dropScreen() {
    stopClock();
    if (screen) {
      core._VintrellaScreenDelete(screen);
      screen = 0;
    }
    image = null;
    scaledPicture = null;
  }

  function screenText(width, height) {
    return `${width} × ${height}`;
  }

  // The bound on pixels in the reader's digits: 40 000 000, or 40,000,000.
  function boundText(language) {
    return maxPixels.toLocaleString(language === "en" ? "en-US" : "ru-RU");
  }

  // A new screen at the current size; when that fails, one line says why and the page goes on at
  // the last size that worked.
  function newScreen(fallingBack = false) {
    if (!core || !size) {
      return;
    }
    dropScreen();
    const { width, height } = size;
    const tooLarge = width * height > maxPixels; // the module refuses it: no picture is scaled
    let pictureBytes = 0;
    try {
      if (settings.background !== "black" && picture && !tooLarge) {
        scaledPicture = scalePicture(width, height);
        const pixels = scaledPicture.getContext("2d").getImageData(0, 0, width, height).data;
        pictureBytes = core._malloc(pixels.length);
        if (!pictureBytes) {
          throw new RangeError("no room for the picture");
        }
        core.HEAPU8.set(pixels, pictureBytes);
      }
      screen = core._VintrellaScreenNew(width, height, settings.count, settings.size,
                                        settings.background === "black" ? 1 : 0, pictureBytes);
      if (!screen && tooLarge) {
        say("screen",
            `Экран ${screenText(width, height)} слишком велик (не больше ${boundText("ru")} точек)`,
            `A screen of ${screenText(width, height)} is too large ` +
              `(at most ${boundText("en")} pixels)`);
        fallBack();
        return;
      }
      if (!screen) {
        throw new RangeError("no room for the screen");
      }
      placeCanvas();
      present([0, 0, width, height]);
    } catch (error) {
      if (!(error instanceof RangeError)) {
        throw error;
      }
      dropScreen();
      say("memory", `Не хватает памяти для экрана ${screenText(width, height)}`,
          `Not enough memory for a screen of ${screenText(width, height)}`);
      fallBack();
      return;
    } finally {
      if (pictureBytes) {
        core._free(pictureBytes);
      }
    }
    lastGood = { ...size };
    if (!fallingBack) {
      unsay("screen", "memory");
    }
    startClock();
  }

  function fallBack() {
    if (lastGood && (lastGood.width !== size.width || lastGood.height !== size.height)) {
      size = { ...lastGood };
      newScreen(true);
    }
  }

  // The canvas at the screen's size, each of its pixels a whole block of device pixels.
  function placeCanvas() {
    const ratio = window.devicePixelRatio || 1;
    if (canvas.width !== size.width || canvas.height !== size.height) {
      canvas.width = size.width;
      canvas.height = size.height;
    }
    canvas.style.width = `${(size.width * size.block) / ratio}px`;
    canvas.style.height = `${(size.height * size.block) / ratio}px`;
    canvas.classList.toggle("blocks", size.block > 1);
  }

  // rects: left, top, right, bottom of each changed rectangle, one after another.
  function present(rects) {
    // The module's memory is replaced when it grows; the view must follow it.
    if (!image || image.data.buffer !== core.HEAPU8.buffer) {
      const bytes = new Uint8ClampedArray(core.HEAPU8.buffer, core._VintrellaScreenPixels(screen),
                                          size.width * size.height * 4);
      image = new ImageData(bytes, size.width, size.height);
    }
    for (let i = 0; i + 3 < rects.length; i += 4) {
      const left = rects[i];
      const top = rects[i + 1];
      const width = rects[i + 2] - left;
      const height = rects[i + 3] - top;
      if (width > 0 && height > 0) {
        context.putImageData(image, 0, 0, left, top, width, height);
      }
    }
  }

  function tick() {
    if (!screen) {
      return;
    }
    const changed = core._VintrellaScreenTick(screen) >> 2;
    try {
      const count = core.HEAP32[changed];
      present(core.HEAP32.subarray(changed + 1, changed + 1 + 4 * count));
    } catch (error) {
      if (!(error instanceof RangeError)) {
        throw error;
      }
      dropScreen();
      say("memory", `Не хватает памяти для экрана ${screenText(size.width, size.height)}`,
          `Not enough memory for a screen of ${screenText(size.width, size.height)}`);
    }
  }

  // One tick every VintrellaTickInterval(speed) ms by the page's clock, counted from the start of
  // the tick before, so that no two ticks come closer; nothing while the page is hidden.
  function startClock() {
    stopClock();
    if (!screen || document.hidden) {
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
    tick();
    if (!screen) {
      return;
    }
    due = now + core._VintrellaTickInterval(settings.speed);
    timer = setTimeout(onTimer, untilDue());
  }

  // A picture's width and height from its file's header, read only to refuse one too large to
  // decode (PNG, GIF, BMP, JPEG, WebP); null when the header is none of these.
  async function headerSize(file) {
    const bytes = new Uint8Array(await file.slice(0, 1 << 18).arrayBuffer());
    const view = new DataView(bytes.buffer);
    const has = (offset, text) =>
      [...text].every((c, i) => bytes[offset + i] === c.charCodeAt(0));
    if (bytes.length >= 24 && has(1, "PNG") && has(12, "IHDR")) {
      return { width: view.getUint32(16), height: view.getUint32(20) };
    }
    if (bytes.length >= 10 && has(0, "GIF8")) {
      return { width: view.getUint16(6, true), height: view.getUint16(8, true) };
    }
    if (bytes.length >= 26 && has(0, "BM")) {
      return { width: Math.abs(view.getInt32(18, true)),
               height: Math.abs(view.getInt32(22, true)) };
    }
    if (bytes.length >= 30 && has(0, "RIFF") && has(8, "WEBP")) {
      if (has(12, "VP8X")) {
        const u24 = (at) => bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16);
        return { width: u24(24) + 1, height: u24(27) + 1 };
      }
      if (has(12, "VP8L")) {
        const bits = view.getUint32(21, true);
        return { width: (bits & 0x3fff) + 1, height: ((bits >> 14) & 0x3fff) + 1 };
      }
      return { width: view.getUint16(26, true) & 0x3fff, height: view.getUint16(28, true) & 0x3fff };
    }
    if (bytes.length >= 4 && bytes[0] === 0xff && bytes[1] === 0xd8) {
      // The markers up to the frame header, which holds the size.
      let at = 2;
      while (at + 9 < bytes.length && bytes[at] === 0xff) {
        const marker = bytes[at + 1];
        const length = view.getUint16(at + 2);
        if (marker >= 0xc0 && marker <= 0xcf && ![0xc4, 0xc8, 0xcc].includes(marker)) {
          return { width: view.getUint16(at + 7), height: view.getUint16(at + 5) };
        }
        at += 2 + length;
      }
    }
    return null;
  }

  async function loadPicture(file) {
    if (!file) {
      return;
    }
    const name = file.name;
    let decoded = null;
    if (file.type.startsWith("image/")) {
      const stated = await headerSize(file).catch(() => null);
      if (stated && stated.width * stated.height > maxPixels) {
        say("picture",
            `Слишком большая картинка: ${name} (${screenText(stated.width, stated.height)}; ` +
              `не больше ${boundText("ru")} точек)`,
            `Too large: ${name} (${screenText(stated.width, stated.height)}; ` +
              `at most ${boundText("en")} pixels)`);
        return;
      }
      try {
        decoded = await createImageBitmap(file);
      } catch (error) {
        if (stated && error instanceof RangeError) {
          say("picture", `Не хватает памяти для картинки ${name}`,
              `Not enough memory for the picture ${name}`);
          return;
        }
        decoded = null;
      }
    }
    if (!decoded) {
      say("picture", `Не картинка: ${name}`, `Not a picture: ${name}`);
      return;
    }
    usePicture(decoded);
  }

  function usePicture(bitmap) {
    unsay("picture");
    if (picture) {
      picture.close();
    }
    picture = bitmap;
    settings.background = "current";
    explicit.add("background");
    keepSettings();
    showSettings();
    newScreen();
  }

  // One frame of a screen the person picks, by the browser's screen capture; the capture is
  // stopped as soon as the frame is in. False when the browser lacks it or the person declines.
  async function captureScreen() {
    if (!navigator.mediaDevices || !navigator.mediaDevices.getDisplayMedia) {
      return false;
    }
    let stream = null;
    try {
      stream = await navigator.mediaDevices.getDisplayMedia({ video: true, audio: false });
    } catch {
      return false;
    }
    try {
      const [track] = stream.getVideoTracks();
      usePicture(await oneFrame(stream, track));
      return true;
    } catch {
      return false;
    } finally {
      stream.getTracks().forEach((track) => track.stop());
    }
  }

  async function oneFrame(stream, track) {
    if (typeof ImageCapture === "function") {
      return new ImageCapture(track).grabFrame();
    }
    const video = document.createElement("video");
    video.muted = true;
    video.srcObject = stream;
    await video.play();
    try {
      return await createImageBitmap(video);
    } finally {
      video.srcObject = null;
    }
  }

  // The screen if the browser lets the person share one; otherwise, or when declined, a file.
  async function chooseBackground() {
    if (!(await captureScreen())) {
      fields.picture.click();
    }
  }

  // A change of what the screen shows starts a new screen; of the language or the wake lock, not.
  function onFieldChange(event) {
    numbers.forEach((setting, index) => {
      settings[setting.name] = readNumber(index, fields[setting.name].value);
    });
    settings.background = fields.black.checked ? "black" : "current";
    settings.scale = fields.scale.value;
    settings.lang = fields.language.value;
    settings.wakelock = fields.wakelock.checked ? "1" : "0";
    explicit.add(settingOf(event.target));
    unsay("link");
    keepSettings();
    showSettings();
    if (!event || ![fields.language, fields.wakelock].includes(event.target)) {
      measure(true);
    }
  }

  // The setting that a field sets.
  function settingOf(field) {
    const byField = new Map([[fields.black, "background"], [fields.current, "background"],
                             [fields.scale, "scale"], [fields.language, "lang"],
                             [fields.wakelock, "wakelock"]]);
    return byField.get(field) || field.id;
  }

  function fullAddress() {
    return location.href.split("#")[0] + "#" + fragmentWith(settingTexts());
  }

  async function copyLink() {
    const link = fullAddress();
    try {
      await navigator.clipboard.writeText(link);
      say("link", "Ссылка скопирована", "Link copied");
    } catch {
      say("link", `Ссылка: ${link}`, `Link: ${link}`);
    }
  }

  function reset() {
    try {
      localStorage.removeItem(kStoreKey);
    } catch {
      // nothing was kept
    }
    if (picture) {
      picture.close();
      picture = null;
    }
    const cleared = {};
    for (const name of settingNames()) {
      cleared[name] = null;
    }
    history.replaceState(null, "", "#" + fragmentWith(cleared));
    unsay("link", "picture");
    readSettings();
    showSettings();
    measure(true);
  }

  // Device pixels of the pointer, on the screen, so that entering full screen does not move it.
  function pointerAt(event) {
    const ratio = window.devicePixelRatio || 1;
    return { x: Math.round(event.screenX * ratio), y: Math.round(event.screenY * ratio) };
  }

  // start: where the pointer is as full screen begins, or null to take its first move.
  function enterFullScreen(start) {
    if (document.fullscreenElement) {
      return;
    }
    pendingStart = start;
    document.documentElement.requestFullscreen({ navigationUI: "hide" }).catch(() => {
      say("fullscreen", "Полный экран недоступен", "Full screen is not available");
    });
  }

  function endSaver() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (windowSaver && !kiosk) {
      windowSaver = null;
      showLook();
      wake();
    }
  }

  function activeSaver() {
    return fullScreen || windowSaver;
  }

  function endsSaver(kind, at, button = 0) {
    const start = activeSaver().start || at;
    return core._VintrellaEndsSaver(kind, button, at.x, at.y, start.x, start.y) !== 0;
  }

  // With the setting on, the screen stays on while the saver shows: in full screen, or in the tab
  // from the address (a display board's kiosk).
  async function holdWakeLock() {
    if (!activeSaver() || settings.wakelock !== "1" || wakeLock || wakeLockAsked) {
      return;
    }
    wakeLockAsked = true;
    try {
      const lock = await navigator.wakeLock.request("screen");
      if (!activeSaver() || settings.wakelock !== "1") {
        lock.release().catch(() => {});
        return;
      }
      wakeLock = lock;
      lock.addEventListener("release", () => {
        if (wakeLock === lock) {
          wakeLock = null;
        }
      });
    } catch {
      if (!wakeLockRefusalSaid) {
        wakeLockRefusalSaid = true;
        say("wakelock", "Браузер не даёт держать экран включённым",
            "The browser does not let the page keep the screen on");
      }
    } finally {
      wakeLockAsked = false;
    }
  }

  function releaseWakeLock() {
    if (wakeLock) {
      const lock = wakeLock;
      wakeLock = null;
      lock.release().catch(() => {});
    }
  }

  // Any input brings the panel back; a while without it, the panel steps aside, unless a field
  // is being typed in or the pointer rests on the panel.
  function wake() {
    document.body.classList.remove("idle");
    clearTimeout(idleTimer);
    idleTimer = setTimeout(function rest() {
      const typing = panel.contains(document.activeElement) &&
        document.activeElement.matches("input[type=number], select");
      if (typing || panel.matches(":hover")) {
        idleTimer = setTimeout(rest, kIdleMs);
      } else {
        document.body.classList.add("idle");
      }
    }, kIdleMs);
  }

  document.addEventListener("fullscreenchange", () => {
    if (document.fullscreenElement) {
      fullScreen = { start: pendingStart || lastPointer };
    } else {
      fullScreen = null;
      wake();
    }
    pendingStart = null;
    showLook();
  });

  document.addEventListener("pointermove", (event) => {
    const at = pointerAt(event);
    lastPointer = at;
    const saver = activeSaver();
    if (!saver) {
      wake();
    } else if (!saver.start) {
      saver.start = at;
    } else if (endsSaver(kInputPointerMove, at)) {
      endSaver();
    }
  });

  // The left, middle or right mouse button, or a touch, ends the saver (a side button does not);
  // the release of the button that entered full screen does not.
  document.addEventListener("pointerdown", (event) => {
    lastPointer = pointerAt(event);
    if (activeSaver()) {
      event.preventDefault();
      if (endsSaver(kInputButton, lastPointer, event.button)) {
        endSaver();
      }
    } else {
      wake();
    }
  });

  // The side buttons, which the saver ignores, would take the browser back or forward.
  for (const type of ["pointerup", "mouseup"]) {
    document.addEventListener(type, (event) => {
      if (activeSaver() && event.button > 2) {
        event.preventDefault();
      }
    });
  }

  document.addEventListener("contextmenu", (event) => {
    if (activeSaver()) {
      event.preventDefault();
    }
  });

  // Shortcuts go by the physical key, so that F is F on any keyboard layout.
  document.addEventListener("keydown", (event) => {
    if (activeSaver()) {
      event.preventDefault();
      if (endsSaver(kInputKey, lastPointer || { x: 0, y: 0 })) {
        endSaver();
      }
      return;
    }
    wake();
    const typing = event.target instanceof HTMLInputElement && event.target.type === "number";
    if (event.code === "KeyF" && !typing && !event.ctrlKey && !event.altKey && !event.metaKey) {
      event.preventDefault();
      enterFullScreen(lastPointer);
    }
  });

  document.addEventListener("visibilitychange", () => {
    if (document.hidden) {
      stopClock();
    } else {
      startClock();
      holdWakeLock(); // the browser lets go of the lock while the page is hidden
    }
  });

  document.addEventListener("dragover", (event) => {
    event.preventDefault();
  });
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    loadPicture(event.dataTransfer.files[0]);
  });

  for (const name of ["black", "scale", "language", "wakelock"]) {
    fields[name].addEventListener("change", onFieldChange);
  }
  fields.current.addEventListener("change", (event) => {
    onFieldChange(event);
    if (!picture) {
      chooseBackground();
    }
  });
  fields.capture.addEventListener("click", chooseBackground);
  fields.picture.addEventListener("change", () => loadPicture(fields.picture.files[0]));
  byId("copy").addEventListener("click", copyLink);
  byId("reset").addEventListener("click", reset);
  // Entered by a click, full screen starts where the pointer is at that moment; by the keyboard,
  // where it was last seen.
  byId("test").addEventListener("click", (event) => {
    enterFullScreen(event.detail > 0 ? pointerAt(event) : lastPointer);
  });

  window.addEventListener("hashchange", () => {
    readSettings();
    showSettings();
    measure(true);
  });

  // The screen's size: the window's device pixels, or its CSS pixels, each drawn as the whole
  // number of device pixels that fits in one; each change, by the window, the ratio or the
  // setting, starts a screen of the new size.
  function measure(always = false) {
    if (!core) {
      return;
    }
    const ratio = window.devicePixelRatio || 1;
    const deviceWidth = Math.round(document.documentElement.clientWidth * ratio);
    const deviceHeight = Math.round(document.documentElement.clientHeight * ratio);
    const block = settings.scale === "css" ? Math.max(1, Math.floor(ratio)) : 1;
    const width = Math.floor(deviceWidth / block);
    const height = Math.floor(deviceHeight / block);
    if (always || !size || size.width !== width || size.height !== height ||
        size.block !== block) {
      size = { width, height, block };
      newScreen();
    }
  }
  new ResizeObserver(() => measure()).observe(document.documentElement);
  function watchRatio() {
    matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`).addEventListener(
      "change", () => {
        measure();
        watchRatio();
      }, { once: true });
  }
  watchRatio();
  matchMedia("(prefers-reduced-motion: reduce)").addEventListener("change", () => {
    readSettings();
    showSettings();
    startClock();
  });

  // On a narrow or touch screen the panel starts closed, as a button that opens it.
  if (matchMedia("(max-width: 600px), (pointer: coarse)").matches) {
    panel.open = false;
  }
  wake();

  VintrellaModule().then(
    (module) => {
      core = module;
      numbers = describeSettings();
      maxPixels = core._VintrellaMaxScreenPixels();
      numbers.forEach((setting) => {
        fields[setting.name] = byId(setting.name);
        fields[setting.name].min = setting.min;
        fields[setting.name].max = setting.max;
        fields[setting.name].addEventListener("change", onFieldChange);
      });
      readSettings();
      showSettings();
      measure(true);
    },
    () => say("module", "Модуль заставки не запустился", "The saver's module did not start"));
})();
