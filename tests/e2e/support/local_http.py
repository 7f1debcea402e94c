"""A web server on 127.0.0.1 for the end-to-end tests: fixed answers by path,
each request noted, answers that wait until the test lets them go, and
answers that trickle in."""
import json
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


class Trickle:
    """An answer sent `per_second` bytes a second, until it is whole or the
    server closes."""

    def __init__(self, body, per_second):
        self.body = body
        self.per_second = per_second


class LocalHttp:
    """`answers` maps a path to bytes, a Trickle or a value sent as JSON;
    any other path gets `missing_status()`."""

    def __init__(self, gate_timeout):
        self.answers = {}
        self.requests = []
        # Paths whose answer waits until the test lets it go.
        self.gates = {}
        # Trickles being sent now.
        self.trickling = 0
        self.closing = threading.Event()
        self.lock = threading.Lock()
        server = self

        class Handler(BaseHTTPRequestHandler):
            def do_GET(self):
                server.requests.append(self.path)
                gate = server.gates.get(self.path)
                if gate:
                    gate.wait(timeout=gate_timeout)
                answer = server.answer(self.path)
                if answer is None:
                    self.send_response(server.missing_status())
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                    return
                if isinstance(answer, Trickle):
                    return self.trickle(answer)
                body = answer if isinstance(answer, bytes) else json.dumps(answer).encode()
                self.send_response(200)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def trickle(self, answer):
                self.send_response(200)
                self.send_header("Content-Length", str(len(answer.body)))
                self.end_headers()
                with server.lock:
                    server.trickling += 1
                try:
                    for at in range(0, len(answer.body), answer.per_second):
                        self.wfile.write(answer.body[at:at + answer.per_second])
                        self.wfile.flush()
                        if server.closing.wait(1):
                            break
                except OSError:
                    pass  # the client went
                finally:
                    with server.lock:
                        server.trickling -= 1

            def log_message(self, *args):
                pass

        self.server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.base = f"http://127.0.0.1:{self.server.server_address[1]}"
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def answer(self, path):
        return self.answers.get(path)

    def missing_status(self):
        return 404

    def hold(self, path):
        """The answer to `path` waits until the returned event is set."""
        self.gates[path] = threading.Event()
        return self.gates[path]

    def close(self):
        self.closing.set()
        for gate in self.gates.values():
            gate.set()
        self.server.shutdown()
        self.server.server_close()
