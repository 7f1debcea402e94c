import Heart from "lucide-solid/icons/heart";
import PartyPopper from "lucide-solid/icons/party-popper";
import SettingsIcon from "lucide-solid/icons/settings";
import { createEffect, createResource, createSignal, For, Match, Show, Switch, untrack, type JSX } from "solid-js";
import type { UpdateInfo } from "../../bridge/protocol";
import { release_page, REPOSITORY_PATH, use_code_site } from "../../state/code_site";
import { use_interface } from "../../state/interface";
import { use_update_check } from "../../state/update_check";
import { apply_config_update, use_config } from "../../utils/config";
import { component_signal } from "../../utils/delay";
import { push_log } from "../../utils/log";
import { format_time_ago } from "../../utils/time_ago";
import { AppInfoDisplay } from "../AppInfoDisplay";
import { DebugLogViewer } from "../DebugLogViewer";
import { AudioOutputSelector } from "../DeviceSelector";
import { SettingsSwitch } from "../SettingsSwitch";
import { APP_NAME, GENERAL_ROWS, ON_SCREEN_KEYBOARD_ROW, TELEMETRY_ROW } from "../settings_switches";
import { UpdateInstallButton } from "../UpdateInstallButton";
import { Collapse } from "../ui/Collapse";
import { keep_focus_while_busy } from "../ui/modal_focus";
import { PageHeader } from "../ui/PageHeader";

const GROUP = "setting-accordion";
const SECTION_CLASS = "border border-base-300 bg-base-200 text-base-content";

function Section(props: {
  title: string;
  default_open?: boolean;
  lazy?: boolean;
  class?: string;
  title_class?: string;
  children: JSX.Element;
}) {
  return (
    <Collapse
      title={props.title}
      group={GROUP}
      class={props.class ?? SECTION_CLASS}
      title_class={props.title_class ?? "collapse-title font-semibold"}
      content_class="collapse-content text-sm"
      extra_class=""
      default_open={props.default_open ?? false}
      show_dot={false}
      lazy={props.lazy ?? false}
    >
      {props.children}
    </Collapse>
  );
}

/** The page of "/settings": the switches, the output device, update
 * checking, the app information, the debug log and the reset. */
export function SettingsPage() {
  const state = use_interface();
  const { config } = use_config();
  const site = use_code_site();
  const signal = component_signal();
  const app_version = state.app_version;
  const [update_info, set_update_info] = createSignal<UpdateInfo>();
  // The check outlives the page: coming back shows it running, or what it found.
  const update_check = use_update_check(state.bridge);
  const checking = update_check.checking;
  let check_button: HTMLButtonElement | undefined;
  keep_focus_while_busy(() => check_button, checking);
  const [update_error, set_update_error] = createSignal<string>();
  createEffect(() => {
    if (!update_check.outcome()) return;
    const outcome = untrack(() => update_check.take())!;
    if ("info" in outcome) {
      set_update_info(outcome.info);
      set_update_error(undefined);
    } else {
      set_update_error(outcome.error);
      set_update_info(undefined);
    }
  });
  // The offer an earlier check recorded, shown without a click.
  const [saved_offer] = createResource(async () => {
    // Without a readable record there is simply no saved offer to show.
    const offer = await state.bridge.call("updates.savedOffer", {}).catch(() => null);
    if (offer && !signal.aborted && update_info() === undefined) set_update_info(offer);
    return offer;
  });

  const check_updates = () => {
    push_log(state.bridge, "info", "Manual update check requested");
    set_update_error(undefined);
    update_check.start();
  };
  const reset_to_defaults = () => void apply_config_update(state, "settings.resetDefaults", {});
  const show_start_minimized = () => config.auto_start && !config.start_hidden;

  const offer_box = (offer: UpdateInfo, notes: string | undefined, show_current: boolean) => (
    <div class="rounded-box border border-success/30 bg-success/10 p-4 space-y-3 text-sm">
      <div class="flex items-center gap-2 font-medium text-success">
        <PartyPopper class="w-5 h-5 shrink-0" />
        <span>{`Update available: v${offer.latest_version}`}</span>
      </div>
      <div class="space-y-2">
        <UpdateInstallButton info={offer} />
        <Show when={notes}>
          <div>
            <a class="link link-hover text-xs text-base-content/70" target="_blank" href={notes}>
              View release notes
            </a>
          </div>
        </Show>
      </div>
      <Show when={show_current}>
        <p class="text-xs text-base-content/60">{`Current version: v${app_version}`}</p>
      </Show>
    </div>
  );

  return (
    <div class="">
      <PageHeader
        icon={<SettingsIcon class="w-8 h-8 mx-auto" />}
        title="Settings"
        subtitle="Config your Clackwave experience."
      />
      <div class="space-y-4">
        <Section title="General" default_open>
          <div class="space-y-6">
            <For each={GENERAL_ROWS}>
              {(row) =>
                row.key === "start_minimized" ? (
                  <Show when={show_start_minimized()}>
                    <SettingsSwitch row={row} />
                  </Show>
                ) : (
                  <SettingsSwitch row={row} />
                )
              }
            </For>
          </div>
        </Section>
        <Section title="Devices">
          <div class="space-y-2">
            <AudioOutputSelector />
            <SettingsSwitch row={ON_SCREEN_KEYBOARD_ROW} />
            <div class="text-xs mt-2 text-base-content/70">
              Device changes apply immediately — no restart needed. If audio ever stops working (e.g. after unplugging a
              device), restarting the app can help.
            </div>
          </div>
        </Section>
        <Section title="Updates">
          <div class="space-y-4">
            <p class="text-sm text-base-content/70">
              Update checking runs every 24 hours. Nothing is downloaded until you choose to install.
            </p>
            <div class="flex items-center gap-3">
              <button class="btn btn-soft btn-sm" ref={check_button} disabled={checking()} onClick={check_updates}>
                <Show when={checking()} fallback="Check for Updates">
                  <span class="loading loading-spinner loading-xs mr-1" />
                  Checking...
                </Show>
              </button>
              <div class="text-xs text-base-content/60">
                {config.auto_update.last_check !== null
                  ? `Last checked: ${format_time_ago(config.auto_update.last_check)}`
                  : "Never checked"}
              </div>
            </div>
            <Switch>
              <Match when={update_error()}>
                {(message) => <div class="alert alert-error text-sm">{`❌ ${message()}`}</div>}
              </Match>
              <Match when={update_info()?.update_available && update_info()} keyed>
                {(offer) => offer_box(offer, offer.release_url ?? undefined, false)}
              </Match>
              <Match when={update_info()} keyed>
                {(offer) => (
                  <div class="alert alert-success alert-soft ">{`You're running the latest version (v${offer.current_version})`}</div>
                )}
              </Match>
              <Match when={saved_offer.latest} keyed>
                {(offer) => offer_box(offer, release_page(site(), offer.latest_version), true)}
              </Match>
            </Switch>
          </div>
        </Section>
        <Section title="Privacy">
          <div class="space-y-6">
            <SettingsSwitch row={TELEMETRY_ROW} />
          </div>
        </Section>
        <Section title="App info">
          <AppInfoDisplay />
        </Section>
        <Section title="Debug" lazy>
          <DebugLogViewer />
        </Section>
        <Section
          title="Danger zone"
          class="border border-base-300 bg-base-200"
          title_class="collapse-title font-semibold text-error"
        >
          <p class="mb-4 text-base-content/70">
            Reset all settings to their default values. This action cannot be undone.
          </p>
          <div class=" justify-start">
            <button class="btn btn-error btn-soft btn-sm" onClick={reset_to_defaults}>
              Reset to Defaults
            </button>
          </div>
        </Section>
        <div class="text-center space-y-2 mt-8 pb-4">
          <div class="text-sm text-base-content/70 font-bold">{`${APP_NAME} (v${app_version})`}</div>
          <div class="text-xs leading-relaxed text-base-content/50">
            <span>Made with </span>
            <Heart class="inline w-3.5 h-3.5 -mt-1 text-primary/70 fill-primary/30" color="currentColor" fill="none" />
            <span> by </span>
            <a
              role="link"
              aria-disabled={site() ? undefined : "true"}
              class="link "
              target="_blank"
              href={site() && `${site()}${REPOSITORY_PATH}`}
            >
              quillbright
            </a>
            <br />
            {" and "}
            <a
              role="link"
              aria-disabled={site() ? undefined : "true"}
              class="link "
              target="_blank"
              href={site() && `${site()}${REPOSITORY_PATH}/graphs/contributors?all=1`}
            >
              these awesome people
            </a>
          </div>
        </div>
      </div>
    </div>
  );
}
