import { createContext, useContext, type Context } from "solid-js";

/** A context whose reader throws when no Provider is above it: every
 * interface context exists below the root, and a lookup elsewhere is a bug. */
export function create_required_context<T>(name: string): [Context<T | undefined>, () => T] {
  const context = createContext<T>();
  const use = (): T => {
    const value = useContext(context);
    if (value === undefined) throw new Error(`${name} is used outside its provider`);
    return value;
  };
  return [context, use];
}
