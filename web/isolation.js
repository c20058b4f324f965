// The engine needs a cross-origin isolated page (SharedArrayBuffer for its
// threads). A server may send the two headers for it; where it does not, the
// service worker (sw.js) adds them, which takes one reload once it is
// installed. The worker also keeps the page for offline use, so it is
// registered either way. A guard in the tab's session storage makes that
// reload happen once: should it not help, the page says why instead.
const RELOAD_GUARD = 'talvik-isolation-reload';

// Resolves {isolated: true}, or {isolated: false, why} when the page cannot
// be isolated here; does not resolve when the page is reloading.
// onReloading() is called just before the one reload.
export async function isolatePage({ onReloading }) {
  let registration = null;
  let refusal = null;
  if (!('serviceWorker' in navigator)) {
    refusal = 'This window has no service workers (a private window in Firefox has none).';
  } else {
    try {
      registration = await navigator.serviceWorker.register('sw.js');
    } catch (error) {
      refusal = `Its service worker could not be registered (${error.message}); it needs https or localhost.`;
    }
  }
  if (self.crossOriginIsolated) {
    sessionStorage.removeItem(RELOAD_GUARD);
    return { isolated: true };
  }
  if (registration && !sessionStorage.getItem(RELOAD_GUARD)) {
    onReloading();
    await navigator.serviceWorker.ready;
    sessionStorage.setItem(RELOAD_GUARD, String(Date.now()));
    location.reload();
    return new Promise(() => {});
  }
  sessionStorage.removeItem(RELOAD_GUARD);
  return {
    isolated: false,
    why:
      refusal ||
      'Its service worker, which adds the headers, does not serve this load: a hard reload (Shift+Reload) bypasses it, so reload normally.',
  };
}
