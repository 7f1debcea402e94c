"""A small W3C WebDriver client over the standard library, for driving the
real window through Debian's WebKitWebDriver."""
import json
import socket
import subprocess
import time
import urllib.error
import urllib.request


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]



def poll(predicate, timeout, timed_out):
    """Asks `predicate` every 50 ms until it gives a true value, which it
    returns; raises what `timed_out` makes once `timeout` seconds have gone."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise timed_out()
        time.sleep(0.05)

class WebDriverError(Exception):
    pass


class Driver:
    """One WebKitWebDriver process and at most one session on it."""

    def __init__(self, log_path=None, env=None):
        """`env` is the environment of the driver and so of the program it starts."""
        self.port = free_port()
        self.log = open(log_path, "wb") if log_path else subprocess.DEVNULL
        self.process = subprocess.Popen(
            ["WebKitWebDriver", f"--port={self.port}", "--host=127.0.0.1"],
            stdout=self.log, stderr=subprocess.STDOUT, env=env)
        self.base = f"http://127.0.0.1:{self.port}"
        self.session = None
        deadline = time.monotonic() + 30
        while True:
            try:
                self._request("GET", "/status")
                break
            except (urllib.error.URLError, ConnectionError):
                if time.monotonic() > deadline or self.process.poll() is not None:
                    raise WebDriverError("WebKitWebDriver did not start")
                time.sleep(0.05)

    def _request(self, method, path, body=None, timeout=120):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as response:
                return json.loads(response.read() or b"null").get("value")
        except urllib.error.HTTPError as error:
            payload = error.read()
            try:
                value = json.loads(payload).get("value", {})
            except ValueError:
                value = {"message": payload.decode(errors="replace")}
            raise WebDriverError(f"{method} {path}: {value.get('error')}: {value.get('message')}")

    def start(self, binary, args=()):
        """Starts the program under automation."""
        options = {"binary": binary, "args": list(args)}
        capabilities = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": options}}}
        value = self._request("POST", "/session", capabilities)
        self.session = value["sessionId"]
        return value

    def cmd(self, method, path, body=None, timeout=120):
        return self._request(method, f"/session/{self.session}{path}", body, timeout)

    def execute(self, script, *args):
        return self.cmd("POST", "/execute/sync", {"script": script, "args": list(args)})

    def execute_async(self, script, *args):
        return self.cmd("POST", "/execute/async", {"script": script, "args": list(args)})

    def url(self):
        return self.cmd("GET", "/url")

    def navigate(self, url):
        return self.cmd("POST", "/url", {"url": url})

    def find(self, css):
        value = self.cmd("POST", "/element", {"using": "css selector", "value": css})
        return next(iter(value.values()))

    def click(self, element):
        return self.cmd("POST", f"/element/{element}/click", {})

    def send_keys(self, element, text):
        return self.cmd("POST", f"/element/{element}/value", {"text": text})

    def clear(self, element):
        return self.cmd("POST", f"/element/{element}/clear", {})

    def screenshot(self, path):
        import base64
        data = self.cmd("GET", "/screenshot")
        with open(path, "wb") as out:
            out.write(base64.b64decode(data))

    def wait_for(self, script, timeout=30, *args):
        """Waits until the script returns a true value; returns it."""
        return poll(lambda: self.execute(script, *args), timeout,
                    lambda: WebDriverError(f"timed out waiting for: {script}"))

    def quit(self):
        if self.session:
            try:
                self._request("DELETE", f"/session/{self.session}", timeout=30)
            except (WebDriverError, urllib.error.URLError, OSError):
                pass
            self.session = None
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
