import KeyboardIcon from "lucide-solid/icons/keyboard";
import MouseIcon from "lucide-solid/icons/mouse";
import type { JSX } from "solid-js";
import type { SoundpackType } from "../bridge/protocol";
import { SoundpackDropdown } from "./SoundpackDropdown";

/** A pack chooser of one kind. */
export function SoundpackSelector(props: { icon: JSX.Element; label: string; soundpack_type: SoundpackType }) {
  return <SoundpackDropdown icon={props.icon} label={props.label} soundpack_type={props.soundpack_type} />;
}

export function KeyboardSoundpackSelector() {
  return <SoundpackSelector icon={<KeyboardIcon class="w-4 h-4" />} label="Keyboard" soundpack_type="Keyboard" />;
}

export function MouseSoundpackSelector() {
  return <SoundpackSelector icon={<MouseIcon class="w-4 h-4" />} label="Mouse" soundpack_type="Mouse" />;
}
